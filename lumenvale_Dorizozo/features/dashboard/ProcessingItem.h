// The lines of the dashboard's waiting lists: a step line or an aspect line of the "reason to
// connect" step, and the rules that lay a step list out: its lines, the four-line window around
// the current line and each line's state.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class ProcessingItemType { mainStep, subAspect };

struct ProcessingItem
{
    QString id;
    QString title;
    ProcessingItemType type = ProcessingItemType::mainStep;
    int stepIndex = 0;
    std::optional<int> aspectIndex;
};

enum class ProcessingLineState { pending, current, done };

namespace ProcessingItems {

// The step whose aspects are listed, indented, under its own line.
static constexpr int aspectStep = 4;
static constexpr int maxVisibleItems = 4;
static constexpr int itemHeight = 60;

const QStringList &reasonToConnectAspects();

// Steps 0-4, then the aspects of step 4, then the steps after it; ids are the prefix with
// "step_" or "aspect_" and the index.
QList<ProcessingItem> allItems(const QStringList &steps, const QString &idPrefix);
// The position of the current line in allItems.
int currentPosition(int currentStep, int currentAspectIndex);
// Four lines around the current one: one finished line above it where there is one.
QList<ProcessingItem> visibleItems(const QList<ProcessingItem> &items, int currentStep, int currentAspectIndex);

// Whether the line is the current one (the star and the highlight follow this alone).
bool isCurrent(const ProcessingItem &item, int currentStep, int currentAspectIndex);
// Done wins over current for an aspect flagged done.
ProcessingLineState stateOf(const ProcessingItem &item, int currentStep, int currentAspectIndex, const QList<bool> &aspectProgress);

} // namespace ProcessingItems
