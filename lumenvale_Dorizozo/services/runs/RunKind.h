// The kinds of run a founder starts, and the flow whose screens show each: what the session's
// run centre keeps a record of.
#pragma once

#include "services/runs/RunOutcome.h"

enum class RunKind {
    LongListResearch,
    ShortlistResearch, // the shortlist queue's batches
    ShortlistRerun,    // "Rerun Investor Research" on chosen rows
    WorkflowResearch,  // the workflow's second step
    ColdOutreach,
    WarmOutreach,
    BulkMatching,      // "Find Matches", also from the workflow's first step
    PageReanalysis,    // the search page analysed again after a timed-out match
    DeckReview,
    InboxAgents,
};

// The flow whose screens show runs of this kind and take their outcomes.
RunFlow flowOf(RunKind kind);
// Research kinds hold the one-research flag: one runs at a time.
bool isResearch(RunKind kind);
// Outreach kinds act in the founder's LinkedIn account, which one script drives at a time: one
// runs at a time, whichever screen started it. Research runs beside them.
bool isOutreach(RunKind kind);
