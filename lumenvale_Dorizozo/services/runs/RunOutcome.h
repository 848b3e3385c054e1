// How a run ended, and the flow whose screens show it: what a run leaves behind for the screen
// of its flow when it ends while none is shown.
#pragma once

#include <QString>

// The flows whose screens show runs: the long list, the shortlist (its queue and its reruns),
// the workflow's research step, the outreach board, the investor search (and the workflow's
// matching step), the pitch-deck review and the inbox.
enum class RunFlow { LongList, Shortlist, Workflow, Outreach, Search, PitchDeck, Inbox };

// A run's queue is done, the founder stopped it, it failed (the message says why in words), or
// the day's research limit halted it.
enum class RunEnd { Finished, Stopped, Failed, DailyLimit };

struct RunOutcome
{
    RunEnd end = RunEnd::Finished;
    QString message;
};
