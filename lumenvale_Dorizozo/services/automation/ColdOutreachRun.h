// The board's cold outreach: connection requests to the investors not contacted yet, from the
// board or the workflow's outreach step. Its record counts the requests done of the total, and
// it ends in the founder's words: what was sent and what failed and why, or why nothing was.
#pragma once

#include "services/automation/BoardAutomationRun.h"

class ColdOutreachRun : public BoardAutomationRun
{
    Q_OBJECT
public:
    // The run of this bridge (made on first use, a child of the bridge).
    static ColdOutreachRun &of(PythonBridgeService &bridge);

    // Starts the requests to these profiles under a record of runs; launched, when given, hears
    // of each child's start, a failed one included, while the run waits for it. False, with
    // nothing started, while this or another outreach run goes on.
    bool start(const QStringList &links, RunCenter &runs, AutomationCompletion launched = {});

private:
    explicit ColdOutreachRun(PythonBridgeService &bridge);
    void followCounts();

    qint64 m_counted = 0;
};
