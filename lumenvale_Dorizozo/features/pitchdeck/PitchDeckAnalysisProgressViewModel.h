// The list of a slide review in progress: one item per slide, the state of each, the slide
// under review and the run's end. The progress panel and the labelling panel both show it;
// whoever runs the review feeds it.
#pragma once

#include "features/pitchdeck/PitchDeckAnalysisItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class PitchDeckAnalysisProgressViewModel : public QObject
{
    Q_OBJECT
public:
    explicit PitchDeckAnalysisProgressViewModel(QObject *parent = nullptr);

    const QList<PitchDeckAnalysisItem> &analysisItems() const { return m_analysisItems; }
    int currentItemIndex() const { return m_currentItemIndex; }
    const QHash<QString, AnalysisItemState> &itemStates() const { return m_itemStates; }
    // pending for an item without an entry.
    AnalysisItemState stateOf(const QString &itemId) const;
    bool isCompleted() const { return m_isCompleted; }
    bool hasError() const { return m_hasError; }
    QString errorMessage() const { return m_errorMessage; }
    QList<PitchDeckAnalysisItem> visibleItems() const;

    // One pending item per label, in slide order, and a fresh run.
    void begin(const QStringList &labels);
    // One report of the engine: an "analyzing" slide completes those before it and resets
    // those after it to pending unless they completed; any other state is set on its own.
    void applyProgress(qint64 slideNumber, AnalysisItemState state);
    void markCompleted();
    void markFailed(const QString &errorMessage);
    void clear();

Q_SIGNALS:
    // Any of the list, the states, the index or the run's end changed.
    void changed();

private:
    QList<PitchDeckAnalysisItem> m_analysisItems;
    int m_currentItemIndex = 0;
    QHash<QString, AnalysisItemState> m_itemStates;
    bool m_isCompleted = false;
    bool m_hasError = false;
    QString m_errorMessage;
};
