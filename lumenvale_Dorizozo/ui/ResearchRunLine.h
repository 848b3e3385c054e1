// The line a research screen shows while a research run started from another screen goes on:
// which screen started it, how far it has got, and a Stop that stops that run. The screen's own
// runs are shown by its own controls.
#pragma once

#include "services/runs/RunOutcome.h"

#include <QWidget>

class QLabel;
class PillButton;
class RunRecord;

class ResearchRunLine : public QWidget
{
    Q_OBJECT
public:
    // ownFlow: the flow whose runs the hosting screen shows itself.
    explicit ResearchRunLine(RunFlow ownFlow, QWidget *parent = nullptr);

    // The sidebar name of the screen that starts the research runs of flow.
    static QString screenOf(RunFlow flow);
    // What the line says of a run started from the screen of flow, done of total profiles.
    static QString runningWords(RunFlow flow, qint64 done, qint64 total, bool stopping);

private:
    // The research run going on that another screen started, or nothing.
    RunRecord *shownRun() const;
    void refresh();

    RunFlow m_ownFlow;
    QLabel *m_words;
    PillButton *m_stop;
};
