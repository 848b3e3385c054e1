// The dashboard's step views on their own: step one's live table over the demo directory with a
// few stored fits and with nothing to show, both waiting lists part-way, the short list while it is prepared and while
// research runs (researched, placeholder and unavailable rows), a review card and the CRM table
// (also after a run that stopped early).
#include "ScreenGallery.h"

#include "features/dashboard/CRMOutreachView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/InvestorReviewStackView.h"
#include "features/dashboard/ProcessingProgressView.h"
#include "features/dashboard/ProcessingTimelineViewModel.h"
#include "features/dashboard/RealTimeInvestorTableView.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "features/dashboard/ShortListView.h"
#include "features/dashboard/ShortListViewModel.h"
#include "features/search/ExploreInvestorsViewModel.h"
#include "features/search/SavedFilterState.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/automation/AutomationFailure.h"
#include "services/automation/BoardAutomationRun.h"
#include "services/automation/OutreachEnd.h"
#include "services/research/WorkflowResearchRun.h"
#include "support/StoppedBackend.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <iostream>

namespace {

// A light page the size of the dashboard's step panel, showing one step view it owns.
class StepScreenPage
{
public:
    // Takes ownership of the view by making it a child of the page, so the view must be allocated
    // with new and goes when the page does. The margin is 24 on each side: a height of 640 leaves
    // the view 592, and 1240 plus 48 gives the page width of 1288. Parenting comes before show()
    // because a child added to a visible widget stays hidden until it is shown itself.
    StepScreenPage(QWidget *view, int height = 640)
    {
        m_page.setObjectName(QStringLiteral("stepScreenPage"));
        // The selector names the page's own object name, so the background does not spread to the
        // widgets inside the view.
        m_page.setStyleSheet(QStringLiteral("#stepScreenPage { background: #FAFAFA; }"));
        view->setParent(&m_page);
        view->setGeometry(24, 24, 1240, height - 48);
        m_page.resize(1288, height);
        m_page.show();
    }

    // Settles before drawing, so that what the caller changed since the last picture has reached
    // the widgets. One page can be saved many times this way, as the CRM page is.
    bool save(const QDir &folder, const QString &name)
    {
        screens::settle(400);
        return screens::save(&m_page, folder, name);
    }

private:
    QWidget m_page;
};

// Stored fits for the first rows; an investor another screen already matched keeps its fit.
QCoro::Task<int> storeStepMatches(QString userId, QList<AngelInvestor> investors)
{
    // With the 0.66 threshold below, 0.91 and 0.72 are stored as matches and 0.48 and 0.27 are
    // not. The loop ends at the shorter of the two lists, so fewer than four investors are fine.
    const QList<double> scores = {0.91, 0.72, 0.48, 0.27};
    int stored = 0;
    for (qsizetype index = 0; index < investors.size() && index < scores.size(); ++index) {
        const QJsonObject row{{QStringLiteral("user_id"), userId},
                              {QStringLiteral("investor_id"), UuidText::lower(investors[index].id)},
                              {QStringLiteral("similarity_score"), scores[index]},
                              {QStringLiteral("is_match"), scores[index] >= 0.66},
                              {QStringLiteral("reasoning"), QStringLiteral("Backs early climate hardware.")}};
        // One insert per row, so a refused row, such as a fit that already exists, is reported and
        // skipped while the others are still stored.
        const auto written = co_await AuthService::shared().supabase()->from(QStringLiteral("matched_investors")).insert(row).execute();
        if (written)
            ++stored;
        else
            std::cerr << "a step screen fit was not stored: " << written.error().description().toStdString() << std::endl;
    }
    co_return stored;
}

// Stores profiles for the first two investors only, so the rest of the list gets none from here
// and can show the other row states. The parameters are taken by value because the coroutine still
// needs them after it suspends.
QCoro::Task<bool> storeResearchedProfiles(QString userId, QList<AngelInvestor> investors)
{
    // One reason is a bulleted list and the other a plain sentence, so the pictures cover both
    // forms. The loop's limit of 2 must not exceed the length of this list.
    const QStringList reasons = {QStringLiteral("\u2022 Led two seed rounds in energy storage\n\u2022 Sits on an agritech board\n\u2022 Prefers B2B founders"),
                                 QStringLiteral("Invests in farm technology across Europe and mentors first-time founders.")};
    QJsonArray rows;
    for (qsizetype index = 0; index < 2 && index < investors.size(); ++index)
        rows.append(QJsonObject{{QStringLiteral("user_id"), userId},
                                {QStringLiteral("profile_url"), investors[index].linkedin.value_or(QString())},
                                {QStringLiteral("name"), investors[index].name},
                                {QStringLiteral("headline"), QStringLiteral("Partner at Green Seed Capital")},
                                {QStringLiteral("location"), QStringLiteral("Lisbon, Portugal")},
                                {QStringLiteral("short_reason"), reasons[index]},
                                {QStringLiteral("final_similarity_score"), index == 0 ? 0.86 : 0.67},
                                {QStringLiteral("linkedin_connection_request"), QStringLiteral("Hi %1, your seed work in energy storage caught my eye.").arg(investors[index].name)},
                                {QStringLiteral("linkedin_coldoutreach"),
                                 QStringLiteral("Hi %1,\n\nWe build solar batteries for farms and are raising our seed round. Your rounds in energy storage "
                                                "make you the investor we most want to talk to. Could we find 20 minutes next week?\n\nBest, Maren")
                                     .arg(investors[index].name)},
                                {QStringLiteral("status"), index == 0 ? QStringLiteral("Connection Request Sent") : QString()},
                                {QStringLiteral("archived"), false}});
    // Both rows travel in a single insert, and only success or failure is returned; the error text
    // is not passed on.
    const auto stored = co_await AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).insert(rows).execute();
    co_return bool(stored);
}

// Linked investors of the demo directory.
QList<AngelInvestor> linkedInvestors(const ExploreInvestorsViewModel &explore, qsizetype count)
{
    // Keeps the directory's order and passes over investors whose LinkedIn address is absent or
    // empty. The result may be shorter than asked for, which the caller has to check.
    QList<AngelInvestor> linked;
    for (const AngelInvestor &investor : explore.investors()) {
        if (investor.linkedin && !investor.linkedin->isEmpty() && linked.size() < count)
            linked.append(investor);
    }
    return linked;
}

// A research run under way, 30 of its 56 investors researched, that the screens take up.
class HalfwayResearchRun : public WorkflowResearchRun
{
public:
    using WorkflowResearchRun::WorkflowResearchRun;
    // Reports a successful start without doing any work or touching the record and error pointers,
    // so the run stays at its fixed count.
    bool start(const QStringList &, RunRecord *, QString *) override { return true; }
    void stop() override {}
    qint64 researchedCount() const override { return 30; }
};

bool renderProgressViews(const QDir &folder)
{
    // The page owns this view, so the raw pointer is good only while the page exists.
    auto *matching = new MatchingProcessingView(nullptr);
    StepScreenPage matchingPage(matching, 560);
    for (int tick = 0; tick < 4; ++tick)
        matching->viewModel()->advanceStep();
    matching->viewModel()->advanceAspect();
    // The timers stop once the wanted position is reached; otherwise the settling inside save()
    // could let them move the list on and the picture would vary.
    matching->viewModel()->stopTimers();
    bool saved = matchingPage.save(folder, QStringLiteral("dashboard-matching-progress.png"));

    WorkflowContext researching = WorkflowContext::fromAuthService();
    // Only this hook of the copied context is replaced, so the dashboard takes up the prepared
    // run. The run belongs to the parent it is given.
    researching.attachResearchRun = [](QObject *parent) -> WorkflowResearchRun * {
        auto *run = new HalfwayResearchRun(parent);
        QStringList ids;
        for (int investor = 0; investor < 56; ++investor)
            ids.append(UuidText::random().toString(QUuid::WithoutBraces));
        // The ids set the total: 56 of them against the fixed count of 30 puts the run a little
        // over half way. They are random and stand for no investor in the directory.
        run->setInvestorIds(ids);
        return run;
    };
    // Declared before the page so that it is destroyed after it: the view inside the page keeps a
    // pointer to this dashboard.
    DashboardViewModel dashboard(researching);
    auto *research = new RefineSelectionProcessingView(&dashboard);
    StepScreenPage researchPage(research, 560);
    // Posted only after the view exists, because a notification does not reach observers that
    // register later.
    NotificationCenter::shared().post(QStringLiteral("LinkedInLoginConfirmed"));
    research->viewModel()->advanceStep();
    research->viewModel()->stopTimers();
    saved = researchPage.save(folder, QStringLiteral("dashboard-research-progress.png")) && saved;
    return saved;
}

// Draws the step views in workflow order on one dashboard, so each picture builds on the state the
// earlier ones left. A missing user, too few linked investors or unstored profiles end the group
// at once; a failed picture only makes the final result false.
bool renderDashboardSteps(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        return false;
    // The search screens leave filters behind; the step screens list the whole directory.
    auto explore = std::make_unique<ExploreInvestorsViewModel>();
    explore->setFilters(SavedFilterState());
    // The load has to finish here, since the rows read below come from what it brought in.
    screens::awaited(explore->loadInvestors());
    // Six is also the count given to the short list further down and named in its status text, so
    // these numbers have to change together.
    const QList<AngelInvestor> linked = linkedInvestors(*explore, 6);
    if (linked.size() < 6) {
        std::cerr << "the demo directory has too few linked investors" << std::endl;
        return false;
    }
    // These are the first four rows of the directory, linked or not, because the table shows them
    // at its top. The stored count is ignored, as existing fits are no failure.
    screens::awaited(storeStepMatches(user->id, explore->investors().mid(0, 4)));

    // Each page is drawn from step one, whichever step the workflow screens were left on.
    if (const std::optional<QUuid> founder = UuidText::parse(user->id))
        Defaults::standard().remove(UuidText::userKey(DashboardViewModel::storedStepKey, *founder));
    DashboardViewModel dashboard(WorkflowContext::fromAuthService());
    // The temporary page lives to the end of this statement, so the picture is taken before the
    // page and its table are destroyed.
    bool saved = StepScreenPage(new RealTimeInvestorTableView(new RealTimeInvestorTableViewModel(explore.get(), dashboard.context())))
                     .save(context.folder, QStringLiteral("dashboard-step1-table.png"));
    // A list whose loads found nothing to show says why in its place.
    ExploreInvestorsViewModel nothing;
    SavedFilterState noneMatch;
    noneMatch.searchQuery = QStringLiteral("no investor is called this");
    nothing.setFilters(noneMatch);
    screens::awaited(nothing.loadInvestors());
    auto *nothingTable = new RealTimeInvestorTableView(new RealTimeInvestorTableViewModel(&nothing, dashboard.context()));
    StepScreenPage nothingPage(nothingTable);
    // Waits in up to 100 turns of 100 ms, about ten seconds, for the explanation to appear. If it
    // does not, the picture is still taken.
    for (int wait = 0; wait < 100 && nothingTable->viewModel()->emptyText().isEmpty(); ++wait)
        screens::settle(100);
    saved = nothingPage.save(context.folder, QStringLiteral("dashboard-step1-nothing-to-show.png")) && saved;
    // A list whose server did not answer says so above its Retry.
    {
        // Lives only for this block, so the screens after it have their server again. Being
        // declared first, it is destroyed last, after the page and the models that use it.
        const StoppedBackend stopped;
        ExploreInvestorsViewModel unreachable;
        screens::awaited(unreachable.loadInvestors());
        auto *failedTable = new RealTimeInvestorTableView(new RealTimeInvestorTableViewModel(&unreachable, dashboard.context()));
        StepScreenPage failedPage(failedTable);
        for (int wait = 0; wait < 100 && !failedTable->viewModel()->loadFailure(); ++wait)
            screens::settle(100);
        // Here a timeout does count: without a load failure the && skips the picture and the group
        // fails.
        saved = failedTable->viewModel()->loadFailure() && failedPage.save(context.folder, QStringLiteral("dashboard-step1-load-failed.png")) && saved;
    }
    saved = renderProgressViews(context.folder) && saved;

    dashboard.setStep2FinalCount(6);
    // Three rows of an expected six, so the list is drawn half filled while the others are still
    // loading.
    dashboard.setStep2ProgressiveInvestors(explore->investors().mid(0, 3));
    dashboard.setStep2LoadingState(Step2LoadingState::LoadingRows);
    saved = StepScreenPage(new ShortListView(&dashboard)).save(context.folder, QStringLiteral("dashboard-short-list-preparing.png")) && saved;
    // A list whose server did not answer says so above its Retry.
    dashboard.failStep2(Failure::because(Failure::Cause::BackendUnreachable, QStringLiteral("the screens' server is stopped")));
    saved = StepScreenPage(new ShortListView(&dashboard)).save(context.folder, QStringLiteral("dashboard-short-list-load-failed.png")) && saved;
    // Leaves the failed state behind, so the pictures that follow do not start from its error.
    dashboard.setStep2LoadingState(Step2LoadingState::LoadingRows);

    // Has to come before the short list loads its existing data, or there would be no researched
    // rows to find.
    if (!screens::awaited(storeResearchedProfiles(user->id, linked))) {
        std::cerr << "the step screens' researched profiles were not stored" << std::endl;
        return false;
    }
    QStringList ids;
    // The ids go to the dashboard in upper case, whereas the stored fits above use lower case.
    for (const AngelInvestor &investor : linked)
        ids.append(UuidText::upper(investor.id));
    dashboard.setStep2InvestorsToResearch(ids);
    dashboard.setStep2ResearchStatus(QStringLiteral("Ready to research the top 6 investors (sorted by score, limited by daily quota). "
                                                    "Click 'Research Investors' to begin."));
    auto *shortList = new ShortListView(&dashboard);
    StepScreenPage shortListPage(shortList);
    // The long list rows are loaded first and the stored profiles second, each awaited, so the
    // picture shows both in place.
    screens::awaited(shortList->viewModel()->loadFilteredLongListInvestors());
    screens::awaited(shortList->viewModel()->loadExistingDataImmediately());
    saved = shortListPage.save(context.folder, QStringLiteral("dashboard-short-list-research.png")) && saved;
    // Storing covered only two of the six investors, so this check has up to four left without a
    // profile to mark as unavailable.
    shortList->viewModel()->checkForMissingProfilesAfterCompletion();
    saved = shortListPage.save(context.folder, QStringLiteral("dashboard-short-list-unavailable.png")) && saved;
    // Read before the workflow moves on. A picture can be saved even when no researched row came
    // up, so this is kept and joined to the result at the end.
    const bool researched = !shortList->viewModel()->progressiveInvestors().isEmpty();

    // Awaited, unlike a plain call, so the investors to review are there before the review starts.
    screens::awaited(dashboard.moveToStep3());
    dashboard.startInvestorReview();
    // The taller page of 760 leaves the card 712.
    saved = StepScreenPage(new InvestorReviewStackView(&dashboard), 760).save(context.folder, QStringLiteral("dashboard-review-card.png")) && saved;

    for (const Investor &investor : dashboard.investorsForReview())
        dashboard.approveInvestor(investor.supabaseId());
    // The review is closed before the CRM page is built, so that page starts from step three
    // without an active review.
    dashboard.setInvestorReviewActive(false);
    // Step three's content as the founder sees it: the table, the requests going on, and why the
    // last run ended early above the table.
    StepScreenPage crmPage(new CRMOutreachView(&dashboard), 460);
    saved = crmPage.save(context.folder, QStringLiteral("dashboard-crm-table.png")) && saved;
    dashboard.setIsLoadingOutreach(true);
    saved = crmPage.save(context.folder, QStringLiteral("dashboard-crm-sending.png")) && saved;
    dashboard.setIsLoadingOutreach(false);
    // The optional is dereferenced unchecked, so the answer passed in has to be one that yields a
    // message, as a run without success is meant to here.
    dashboard.setOutreachError(*outreachEndedEarlyMessage({{QStringLiteral("success"), false}}));
    saved = crmPage.save(context.folder, QStringLiteral("dashboard-crm-stopped.png")) && saved;
    dashboard.setOutreachError(AutomationFailure::couldNotStart(QStringLiteral("Outreach"), AutomationError{.description = BoardAutomationRun::accountBusyMessage}));
    saved = crmPage.save(context.folder, QStringLiteral("dashboard-crm-refused.png")) && saved;
    // A launch that failed because the automation tools are not set up, in the founder's words.
    dashboard.setOutreachError(
        AutomationFailure::couldNotStart(QStringLiteral("Outreach"), AutomationResult::failure(QStringLiteral("Python environment setup failed")).error));
    saved = crmPage.save(context.folder, QStringLiteral("dashboard-crm-not-set-up.png")) && saved;
    // Clears the last launch error, so the reason in the next picture comes from the failed load.
    dashboard.setOutreachError({});
    {
        // Step three opened straight while its server did not answer: why, with a Retry.
        const StoppedBackend stopped;
        screens::awaited(dashboard.moveToStep3DirectJump());
        // Drawn inside the block, while the server is still stopped, so the page cannot recover
        // before the picture is taken.
        saved = crmPage.save(context.folder, QStringLiteral("dashboard-crm-load-failed.png")) && saved;
    }
    return saved && researched;
}

// Registered one number after the whole dashboard's group, which is why a step stored by that
// group has to be removed above.
const screens::Registration dashboardStepScreens(121, "dashboard-steps", renderDashboardSteps);

} // namespace
