#include "services/runs/RunKind.h"

RunFlow flowOf(RunKind kind)
{
    switch (kind) {
    case RunKind::LongListResearch:
        return RunFlow::LongList;
    case RunKind::ShortlistResearch:
    case RunKind::ShortlistRerun:
        return RunFlow::Shortlist;
    case RunKind::WorkflowResearch:
        return RunFlow::Workflow;
    case RunKind::ColdOutreach:
    case RunKind::WarmOutreach:
        return RunFlow::Outreach;
    case RunKind::BulkMatching:
    case RunKind::PageReanalysis:
        return RunFlow::Search;
    case RunKind::DeckReview:
        return RunFlow::PitchDeck;
    case RunKind::InboxAgents:
        return RunFlow::Inbox;
    }
    return RunFlow::LongList;
}

bool isResearch(RunKind kind)
{
    switch (kind) {
    case RunKind::LongListResearch:
    case RunKind::ShortlistResearch:
    case RunKind::ShortlistRerun:
    case RunKind::WorkflowResearch:
        return true;
    default:
        return false;
    }
}

bool isOutreach(RunKind kind)
{
    return flowOf(kind) == RunFlow::Outreach;
}
