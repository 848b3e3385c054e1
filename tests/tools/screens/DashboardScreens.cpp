// The "Auto-Wizard" screen: initializing, each of the three steps with its header and panel (step
// two also researching with its Stop, and stopped), the review header and the browser-close
// warning before a research run.
#include "ScreenGallery.h"

#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/DashboardViewModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Starts from the application's services, then clears the tracking, update check and link
// callbacks and points the AI client at a loopback address, so drawing the screens does not go
// through the configured ones.
CurrentStepViewModel::Services dashboardScreensServices()
{
    CurrentStepViewModel::Services services = CurrentStepViewModel::Services::fromApplication();
    services.trackAction = {};
    services.forceUpdateCheck = {};
    services.openUrl = {};
    services.openAI = [] {
        OpenAIService::Configuration configuration;
        configuration.baseUrl = QStringLiteral("http://127.0.0.1:9");
        return OpenAIService(configuration);
    };
    return services;
}

// Runs the event loop until the condition holds or five seconds have passed. A timeout is not
// reported: the caller goes on and draws whatever state it has reached.
void waitUntilDashboard(const std::function<bool()> &done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is tested first, so one that already holds costs nothing. The 20 ms bound
    // keeps a busy queue from delaying the next look at the condition and the clock.
    while (!done() && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

Investor reviewCard(const QString &id, const QString &name)
{
    Investor::Values values;
    values.supabaseId = id;
    values.name = name;
    values.headline = QStringLiteral("Partner");
    return Investor(values);
}

bool renderDashboard(screens::Context &context)
{
    auto *dashboard = new DashboardViewModel(WorkflowContext::fromAuthService());
    auto *step = new CurrentStepViewModel(dashboard, SearchContext::fromAuthService(), dashboardScreensServices());
    DashboardView view(dashboard, step);
    view.resize(1300, 900);
    // Before it is first shown the dashboard has no steps yet: the state it names "Initializing...".
    bool saved = screens::saveAsIs(&view, context.folder, QStringLiteral("dashboard-initializing.png"));
    view.show();

    // Showing the view comes first, then the workflow has to be executing, then the directory has
    // to have a count. Each wait has its own five seconds, so this picture can take about ten.
    waitUntilDashboard([&] { return dashboard->isExecuting(); });
    waitUntilDashboard([&] { return step->exploreViewModel().totalCount() > 0; });
    // The save stands left of the && so that it still runs after an earlier picture failed; one
    // failure keeps the result false to the end.
    saved = screens::save(&view, context.folder, QStringLiteral("dashboard-long-list.png")) && saved;

    // Steps count from zero, so 1 is step two. Its count, loading state and status are set by hand
    // here instead of coming from a calculation.
    dashboard->setCurrentStep(1);
    dashboard->setStep2FinalCount(12);
    dashboard->setStep2LoadingState(Step2LoadingState::Completed);
    dashboard->setStep2ResearchStatus(QStringLiteral("Ready to research the top 12 investors (sorted by score, limited by daily quota). "
                                                     "Click 'Research Investors' to begin."));
    saved = screens::save(&view, context.folder, QStringLiteral("dashboard-short-list.png")) && saved;
    dashboard->setStep2LoadingState(Step2LoadingState::Calculating);
    saved = screens::save(&view, context.folder, QStringLiteral("dashboard-short-list-calculating.png")) && saved;
    dashboard->setStep2LoadingState(Step2LoadingState::Completed);

    // Step two researching, with its own Stop; stopped, it says so and offers the refinement again.
    dashboard->setStep2IsResearching(true);
    saved = screens::save(&view, context.folder, QStringLiteral("dashboard-short-list-researching.png")) && saved;
    dashboard->stopResearch();
    saved = screens::save(&view, context.folder, QStringLiteral("dashboard-short-list-stopped.png")) && saved;

    dashboard->reportNothingToResearch(
        QStringLiteral("No investor is left to research: every match of 50% or more is researched already or has no LinkedIn profile."));
    saved = screens::save(&view, context.folder, QStringLiteral("dashboard-nothing-to-research.png")) && saved;

    // The researched profiles are in place before the move. The move is not awaited, so the wait
    // below keeps events running until the review has investors.
    dashboard->setStep2CompletedProfiles({reviewCard(QStringLiteral("a"), QStringLiteral("Ada Lane")), reviewCard(QStringLiteral("b"), QStringLiteral("Bo Tan"))});
    dashboard->moveToStep3();
    waitUntilDashboard([&] { return !dashboard->investorsForReview().isEmpty(); });
    saved = screens::save(&view, context.folder, QStringLiteral("dashboard-crm.png")) && saved;
    return saved;
}

// Constructing this constant registers the group during static initialization, numbered just ahead
// of the step views at 121.
const screens::Registration dashboardScreens(120, "dashboard", renderDashboard);

} // namespace
