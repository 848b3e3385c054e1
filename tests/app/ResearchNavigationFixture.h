// The research runs through the application's shell, as a founder meets them: one row per kind of
// run (the long list, a shortlist batch, a shortlist rerun, the workflow's step two) with the
// clicks that start it on its screen, what that screen shows while it runs, stopped and finished,
// the Stops that other screens showing it give, and a start of that kind refused while another
// run goes on. The run-navigation tables drive every row through the same scenarios.
#pragma once

#include "ResearchRunFixture.h"
#include "ShellNavigationFixture.h"

#include "services/runs/RunKind.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class InvestorTableView;

class ResearchNavigationFixture : public ResearchRunFixture, protected ShellNavigationFixture
{
protected:
    using Founder = ResearchNavigationFixture;

    // Another screen that shows the run with a Stop of its own: its sidebar row, and the
    // founder's clicks that stop the run there.
    struct OtherStop
    {
        const char *name;
        QString screen;
        std::function<void(Founder &)> clickStop;
    };

    // One kind of run as the founder meets it on the screen that starts and shows it.
    struct RunRow
    {
        const char *name;
        ::RunKind record; // the kind of the run's record in the run centre
        QString screen;   // the sidebar row of that screen
        // The founder's clicks that start a run of these links on the shown screen.
        std::function<void(Founder &, const QStringList &)> start;
        // The shown screen shows the run going, with a Stop to end it.
        std::function<bool(Founder &)> showsRun;
        std::function<void(Founder &)> clickStop;
        // What the shown screen says once the run was stopped, and once it finished.
        std::function<bool(Founder &)> showsStopped;
        std::function<bool(Founder &)> showsFinished;
        // A founder's try to start a run of these links while another run goes on: true when
        // the screen offers no start (its start button is busy with the run under way) or
        // refuses it in words.
        std::function<bool(Founder &, const QStringList &)> refusesStart;
        QList<OtherStop> otherStops;
    };

    // A screen that can start research, looked at while a run another screen started goes on:
    // whether it shows that run (started from the screen of that sidebar row) with a Stop, and
    // the founder's click on that Stop.
    struct ResearchScreen
    {
        const char *name;
        QString screen;
        std::function<bool(Founder &, const QString &startedFrom)> showsRun;
        std::function<void(Founder &)> clickStop;
    };

    static inline const QString longListRow = QStringLiteral("My Investor Longlist");
    static inline const QString shortlistRow = QStringLiteral("My Investor Shortlist");
    static inline const QString workflowRow = QStringLiteral("Auto-Wizard");
    static inline const QString elsewhereRow = QStringLiteral("Investor Database");

    void SetUp() override;
    void TearDown() override;

    // The founder's answers that a research start asks for, and the research limits.
    static QJsonObject founderColumns(int batchSize, int dailyLimit);
    static QList<RunRow> runKinds();
    // A run of the shortlist's pipeline, a batch or a rerun.
    static RunRow shortlistKind(const char *name, ::RunKind record, std::function<void(Founder &, const QStringList &)> start,
                                std::function<bool(Founder &, const QStringList &)> refusesStart, QList<OtherStop> otherStops);
    // The long list's progress card, which shows every research run with its Stop.
    static OtherStop longListCard();
    static RunRow kindNamed(const char *name);
    // The long list, the shortlist and the workflow, each showing a run another screen started.
    static QList<ResearchScreen> researchScreens();
    // The shown screen's line for a run another screen started: it says the run started from
    // that screen goes on, and offers its Stop.
    static bool showsRunLine(Founder &t, const QString &startedFrom);

    // Starts a run of the kind on its screen with these links, with no child counted before it;
    // returns once it has researched a profile and its child rests before the next one.
    void startUntilAProfileIsDone(const RunRow &kind, const QStringList &links);
    // The run has researched a profile and its child rests before the next one.
    static bool waitForProfileDone();

    // Queues the links on the shortlist and starts its research.
    static void startShortlistQueue(Founder &t, const QStringList &links);
    // The links researched once and shown on the shortlist, all ticked: the selection menu's rerun.
    static QAction *tickResearchedRows(Founder &t, const QStringList &links);
    // The workflow's step two researching these links: the directory holds an investor of each,
    // matched with the founder, and step one's "Qualify Investors" selects them; "Refine
    // Selection" starts the research.
    static void startWorkflowResearch(Founder &t, const QStringList &links);
    // On the workflow shown, goes back to step one where it opened elsewhere and clicks its
    // Qualify Investors.
    static void clickQualifyInvestors(Founder &t);
    // The directory investors of these links, matched with the founder; the founder's earlier
    // matches are forgotten, so that the workflow selects these alone.
    void matchInvestors(const QStringList &links);
    // Opens the shortlist's queue popup and clicks one of its buttons.
    static void clickInQueuePopup(Founder &t, const QString &button);

    // The words step two says once its research was stopped.
    static QString workflowStoppedWords();
};
