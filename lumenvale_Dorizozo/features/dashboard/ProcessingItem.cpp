/*
 * Turns a list of step titles into display lines and answers, from a step number and an aspect
 * number, which lines to show and how each one stands. The functions keep no progress themselves;
 * the caller passes it in. allItems and currentPosition must agree on the order of lines, since
 * visibleItems uses the position as an index into that list.
 */
#include "features/dashboard/ProcessingItem.h"

#include <algorithm>

namespace ProcessingItems {

const QStringList &reasonToConnectAspects()
{
    static const QStringList aspects = {QStringLiteral("Industry overlap"),      QStringLiteral("Technical background"),
                                        QStringLiteral("Problem familiarity"),   QStringLiteral("Market exposure"),
                                        QStringLiteral("Operational relevance"), QStringLiteral("Network value"),
                                        QStringLiteral("Growth experience")};
    return aspects;
}

QList<ProcessingItem> allItems(const QStringList &steps, const QString &idPrefix)
{
    QList<ProcessingItem> items;
    const auto stepLine = [&](int index) {
        return ProcessingItem{idPrefix + QStringLiteral("step_") + QString::number(index), steps.value(index), ProcessingItemType::mainStep, index,
                              std::nullopt};
    };
    // The aspect step's own line heads its aspects, which are indented under it.
    for (int index = 0; index <= aspectStep && index < steps.size(); ++index)
        items.append(stepLine(index));
    const QStringList &aspects = reasonToConnectAspects();
    for (int index = 0; index < aspects.size(); ++index)
        items.append({idPrefix + QStringLiteral("aspect_") + QString::number(index), aspects[index], ProcessingItemType::subAspect, aspectStep, index});
    for (int index = aspectStep + 1; index < steps.size(); ++index)
        items.append(stepLine(index));
    return items;
}

// Assumes a list with at least the five steps 0 to 4. With seven aspects, step 4 with aspect 2 is
// at 4 + 1 + 2 = 7, and step 5 at 4 + 1 + 7 + 0 = 12.
int currentPosition(int currentStep, int currentAspectIndex)
{
    if (currentStep < aspectStep)
        return currentStep;
    if (currentStep == aspectStep)
        return aspectStep + 1 + currentAspectIndex;
    return aspectStep + 1 + static_cast<int>(reasonToConnectAspects().size()) + (currentStep - aspectStep - 1);
}

QList<ProcessingItem> visibleItems(const QList<ProcessingItem> &items, int currentStep, int currentAspectIndex)
{
    if (items.isEmpty())
        return {};
    const int last = static_cast<int>(items.size()) - 1;
    int start = std::max(currentPosition(currentStep, currentAspectIndex) - 1, 0);
    const int end = std::min(start + maxVisibleItems - 1, last);
    // Near the end the window is pulled back to stay full: in 14 lines, position 13 first gives 12
    // to 13, then start becomes 10. A list shorter than four lines is returned whole.
    if (end - start < maxVisibleItems - 1)
        start = std::max(end - maxVisibleItems + 1, 0);
    return items.mid(start, end - start + 1);
}

bool isCurrent(const ProcessingItem &item, int currentStep, int currentAspectIndex)
{
    // While the aspects run, the aspect under way is the current line, not their heading.
    if (item.type == ProcessingItemType::mainStep)
        return item.stepIndex == currentStep && currentStep != aspectStep;
    // The step is tested too, because the aspect number keeps its last value after the aspects are
    // over.
    return currentStep == aspectStep && item.aspectIndex && *item.aspectIndex == currentAspectIndex;
}

ProcessingLineState stateOf(const ProcessingItem &item, int currentStep, int currentAspectIndex, const QList<bool> &aspectProgress)
{
    if (item.type == ProcessingItemType::subAspect) {
        // The default of false lets a progress list that is too short count as not done.
        if (item.aspectIndex && aspectProgress.value(*item.aspectIndex, false))
            return ProcessingLineState::done;
        return isCurrent(item, currentStep, currentAspectIndex) ? ProcessingLineState::current : ProcessingLineState::pending;
    }
    if (item.stepIndex == currentStep)
        return ProcessingLineState::current;
    return item.stepIndex < currentStep ? ProcessingLineState::done : ProcessingLineState::pending;
}

} // namespace ProcessingItems
