/*
 * Keeps the state of a slide review as an ordered item list, a map from item id to state, a
 * current index and two end flags. A run starts with begin, is fed through applyProgress and ends
 * with markCompleted or markFailed. Each of these changes its fields first and emits changed last,
 * so a listener reads a finished update.
 */
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"

PitchDeckAnalysisProgressViewModel::PitchDeckAnalysisProgressViewModel(QObject *parent)
    : QObject(parent)
{
}

AnalysisItemState PitchDeckAnalysisProgressViewModel::stateOf(const QString &itemId) const
{
    return m_itemStates.value(itemId, AnalysisItemState::pending);
}

QList<PitchDeckAnalysisItem> PitchDeckAnalysisProgressViewModel::visibleItems() const
{
    return AnalysisProgressWindow::visibleItems(m_analysisItems, m_currentItemIndex);
}

void PitchDeckAnalysisProgressViewModel::begin(const QStringList &labels)
{
    m_analysisItems.clear();
    m_itemStates.clear();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Slide numbers count from 1 while list positions count from 0, hence i + 1.
        const PitchDeckAnalysisItem item = PitchDeckAnalysisItem::forSlide(i + 1, labels.at(i));
        m_analysisItems.append(item);
        m_itemStates.insert(item.id, AnalysisItemState::pending);
    }
    m_currentItemIndex = 0;
    m_isCompleted = false;
    m_hasError = false;
    m_errorMessage.clear();
    Q_EMIT changed();
}

void PitchDeckAnalysisProgressViewModel::applyProgress(qint64 slideNumber, AnalysisItemState state)
{
    // The key has to equal the id that forSlide gave the item, or the search below finds no item
    // and the index stays where it was.
    const QString key = QStringLiteral("slide_%1").arg(slideNumber);
    if (state != AnalysisItemState::analyzing) {
        m_itemStates.insert(key, state);
        for (qsizetype k = 0; k < m_analysisItems.size(); ++k) {
            if (m_analysisItems.at(k).id == key) {
                m_currentItemIndex = int(k);
                break;
            }
        }
        Q_EMIT changed();
        return;
    }
    // With five items, a report that slide 3 is being analyzed gives current = 2: positions 0 and
    // 1 become completed, 2 analyzing, and 3 and 4 pending unless already completed.
    const qint64 current = slideNumber - 1;
    for (qsizetype k = 0; k < m_analysisItems.size(); ++k) {
        const QString id = m_analysisItems.at(k).id;
        if (k < current)
            m_itemStates.insert(id, AnalysisItemState::completed);
        else if (k == current)
            m_itemStates.insert(id, AnalysisItemState::analyzing);
        else if (stateOf(id) != AnalysisItemState::completed)
            m_itemStates.insert(id, AnalysisItemState::pending);
    }
    m_currentItemIndex = int(current);
    Q_EMIT changed();
}

void PitchDeckAnalysisProgressViewModel::markCompleted()
{
    m_isCompleted = true;
    Q_EMIT changed();
}

void PitchDeckAnalysisProgressViewModel::markFailed(const QString &errorMessage)
{
    // The item states and the index stay as they were, so the list still shows how far the run
    // got.
    m_hasError = true;
    m_errorMessage = errorMessage;
    Q_EMIT changed();
}

void PitchDeckAnalysisProgressViewModel::clear()
{
    m_analysisItems.clear();
    m_itemStates.clear();
    m_currentItemIndex = 0;
    m_isCompleted = false;
    m_hasError = false;
    m_errorMessage.clear();
    Q_EMIT changed();
}
