/*
 * Binds the workflow's callbacks to the live session services, so the workflow itself never names
 * them. The client is fetched once, when the context is built; the other session lookups happen
 * inside the callbacks, each time one is called.
 */
#include "features/dashboard/WorkflowContext.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"
#include "services/automation/ColdOutreachRun.h"
#include "services/matching/LLMMatchingService.h"
#include "services/research/PipelineResearchRun.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

namespace {

// Empty when nobody is signed in, and also when the user's id does not parse as a UUID, so callers
// handle both cases alike.
std::optional<QUuid> workflowUserOfAuthService()
{
    const AuthService &auth = SessionServices::currentSession();
    if (!auth.currentUser())
        return std::nullopt;
    return UuidText::parse(auth.currentUser()->id);
}

QCoro::Task<> refreshProfileOfAuthService()
{
    co_await SessionServices::currentSession().refreshProfile();
}

} // namespace

WorkflowContext WorkflowContext::fromAuthService()
{
    WorkflowContext context;
    context.client = SessionServices::currentSession().supabase();
    context.currentUserId = &workflowUserOfAuthService;
    context.makeResearchRun = [](QObject *parent) -> WorkflowResearchRun * { return new PipelineResearchRun(parent); };
    context.attachResearchRun = [](QObject *parent) -> WorkflowResearchRun * { return PipelineResearchRun::attach(parent); };
    context.refreshProfile = &refreshProfileOfAuthService;
    // The requests run as the board's cold outreach: the board shows them and their end.
    context.runConnectionRequests = [](const QStringList &links, AutomationCompletion completion) {
        // A refused start is reported through the same completion, as a busy account with no run
        // attached, so the caller hears of it too.
        if (!ColdOutreachRun::of(SessionServices::currentBridge()).start(links, SessionServices::currentRuns(), completion))
            completion(AutomationResult::failure(BoardAutomationRun::accountBusyMessage), nullptr);
    };
    context.stopConnectionRequests = [] {
        // Without a cold outreach run there is nothing to stop and the call does nothing;
        // otherwise the run is only asked to stop.
        if (RunRecord *run = SessionServices::currentRuns().runOf(RunKind::ColdOutreach))
            run->requestStop();
    };
    context.cancelMatching = [] { SessionServices::currentMatching().cancelAnalyses(); };
    return context;
}
