// How a run ended, and the flow whose screens show it: what a run leaves behind for the screen
// of its flow when it ends while none is shown.
#pragma once

#include <QString>

// The flows whose screens show runs: the long list, the shortlist (its queue and its reruns),
// the workflow's research step and the outreach board.
enum class RunFlow { LongList, Shortlist, Workflow, Outreach };

// A run's queue is done, the founder stopped it, it failed (the message says why in words), or
// the day's research limit halted it.
enum class RunEnd { Finished, Stopped, Failed, DailyLimit };

struct RunOutcome
{
    RunEnd end = RunEnd::Finished;
    QString message;
};
