/*
 * Drives the app's shell through research runs and describes each of four run kinds as a row of
 * callbacks: start it, see it run, stop it, recognise it stopped or finished, and check that a
 * second start is refused. runKinds() builds the rows, leaving the two that live on the shortlist
 * to shortlistKind(). The helpers further down seed the investors, matches or queued links a start
 * needs, then click as a founder would. The callbacks act on whichever screen is shown, so the
 * row's screen has to be open first; startUntilAProfileIsDone() keeps that order and returns once
 * the run has got past its first profile. Progress is read from the shared RunCenter and not from
 * the screen that started the run.
 */
#include "ResearchNavigationFixture.h"

#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/WorkflowTimelineView.h"
#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace std::chrono_literals;

namespace {

// Given to the long list's controller as its Python check: it answers yes at once, so a start does
// not depend on an interpreter being found on the machine.
QCoro::Task<bool> pythonFound()
{
    co_return true;
}

// The query is taken by value, so the coroutine's frame owns it for as long as execute() is
// awaited, whatever happens to the caller's object.
QCoro::Task<BackendResult<QueryResponse>> executeNavigationQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

// The shortlist's selection menu action that starts with text, freshly built as its button
// opens it; none when the menu has no such action.
QAction *selectionAction(InvestorTableView *screen, const QString &text)
{
    InvestorTableHeaderRow *header = screen->table()->headerRow();
    header->rebuildSelectionMenu();
    // The first match in menu order wins. Matching only the start of the text lets an action carry
    // more words after it.
    for (QAction *action : header->selectionMenu()->actions())
        if (action->text().startsWith(text))
            return action;
    return nullptr;
}

} // namespace

void ResearchNavigationFixture::SetUp()
{
    ResearchRunFixture::SetUp();
    // A fatal failure or a skip in the base class only returns from the base's SetUp, so it has to
    // be looked for here; otherwise the shell would be opened on a half-built fixture.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Half the script's pace; a run's child is held still while the founder looks around.
    DelayScale::setFactor(0.5);
    // Written before the shell opens, so the founder's details, a batch size of 10 and a daily
    // limit of 50 are in place when the first screen appears.
    writeFounderRow(founderColumns(10, 50));
    // The session's runs launch through the test's bridge, also a run that outlives the shell.
    showShell({.bridge = &bridge->bridge()});
    watchChildren(&CSVUploadViewModel::runningResearchChildren);
}

void ResearchNavigationFixture::TearDown()
{
    // Reverse order of SetUp: the shell goes while what the base class set up for it still exists.
    closeShell();
    ResearchRunFixture::TearDown();
}

// The two numbers go in as text, so a batch size of 10 is stored as "10".
QJsonObject ResearchNavigationFixture::founderColumns(int batchSize, int dailyLimit)
{
    return {{QStringLiteral("business_details"), QStringLiteral("Quill Labs sells lab notebooks")},
            {QStringLiteral("product_description"), QStringLiteral("A notebook that files itself")},
            {QStringLiteral("achievements"), QStringLiteral("120 paying labs")},
            {QStringLiteral("billboard"), QStringLiteral("Seed round of 1.5 M")},
            {QStringLiteral("batch_size"), QString::number(batchSize)},
            {QStringLiteral("daily_limit"), QString::number(dailyLimit)}};
}

// A run of the shortlist's pipeline: the shortlist shows it with its Stop, says "Stopped" once
// stopped, and once finished says how many investors it researched.
ResearchNavigationFixture::RunRow ResearchNavigationFixture::shortlistKind(const char *name, ::RunKind record, std::function<void(Founder &, const QStringList &)> start,
                                                                           std::function<bool(Founder &, const QStringList &)> refusesStart,
                                                                           QList<OtherStop> otherStops)
{
    // The row is filled by position. Several neighbouring callbacks have the same signature, so
    // swapping the running, stopped and finished checks would still compile and make the tests
    // look for the wrong state.
    return {name,
            record,
            shortlistRow,
            std::move(start),
            [](Founder &t) {
                InvestorTableView *screen = t.shown<InvestorTableView>();
                // Both sides must agree: the button the founder sees and the queue's own state.
                // Either alone could be ahead of the other for a moment.
                return screen && t.visible(screen, QStringLiteral("stopButton")) && screen->processingQueue()->isProcessing();
            },
            [](Founder &t) { t.click(t.shown<InvestorTableView>(), QStringLiteral("stopButton")); },
            [](Founder &t) {
                InvestorTableView *screen = t.shown<InvestorTableView>();
                // The status word alone is not enough; the Stop button must be gone too, so a
                // screen that still offers to stop does not count as stopped.
                return screen && screen->processingQueue()->statusMessage() == u"Stopped" && !t.visible(screen, QStringLiteral("stopButton"));
            },
            [](Founder &t) {
                InvestorTableView *screen = t.shown<InvestorTableView>();
                // While the queue is processing or Stop is still offered, the run has not ended,
                // whatever a notice left on the screen says.
                if (!screen || screen->processingQueue()->isProcessing() || t.visible(screen, QStringLiteral("stopButton")))
                    return false;
                // The end is said once: on the screen that saw it, or as the next one's status.
                auto *notice = screen->findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
                // Only the beginning of the notice is compared, because the rest varies with the
                // run's result. The status is compared whole, as its wording is fixed.
                return (notice && notice->isVisible() && notice->message().startsWith(QStringLiteral("Research finished: ")))
                    || screen->processingQueue()->statusMessage() == u"Research finished while you were away";
            },
            std::move(refusesStart),
            std::move(otherStops)};
}

ResearchNavigationFixture::OtherStop ResearchNavigationFixture::longListCard()
{
    // The row names the screen to open along with the click, because the click only finds its
    // button while the long list is shown.
    return {"the long list's card", longListRow, [](Founder &t) { t.click(t.shown<CSVUploadView>(), QStringLiteral("processingStopButton")); }};
}

QString ResearchNavigationFixture::workflowStoppedWords()
{
    // Compared word for word by the workflow's stopped check, so a change to this sentence in the
    // app has to be made here as well.
    return QStringLiteral("Research stopped. \"Refine Selection\" researches the investors not researched yet.");
}

QList<ResearchNavigationFixture::RunRow> ResearchNavigationFixture::runKinds()
{
    return {
        {"long list",
         ::RunKind::LongListResearch,
         longListRow,
         [](Founder &t, const QStringList &links) {
             // The links are queued first; the start button is then waited for, since it need not
             // be visible as soon as the screen is.
             t.queue(links);
             CSVUploadView *screen = t.shown<CSVUploadView>();
             ASSERT_NE(screen, nullptr);
             // Set before the click, so that the start this click sets off already uses the
             // replaced check.
             screen->controller()->setPythonCheck(pythonFound);
             ASSERT_TRUE(waitFor([&] { return t.visible(screen, QStringLiteral("runResearchAgentButton")); }));
             t.click(screen, QStringLiteral("runResearchAgentButton"));
         },
         [](Founder &t) {
             CSVUploadView *screen = t.shown<CSVUploadView>();
             // The label separates a run in progress from one being stopped, when the same button
             // can read "Stopping..." instead.
             return screen && t.visible(screen, QStringLiteral("processingStopButton"))
                 && t.buttonText(screen, QStringLiteral("runResearchAgentButton")) == u"Running...";
         },
         [](Founder &t) { t.click(t.shown<CSVUploadView>(), QStringLiteral("processingStopButton")); },
         [](Founder &t) {
             CSVUploadView *screen = t.shown<CSVUploadView>();
             // The missing error alert is part of the check: a founder's stop must not be shown as
             // a failure.
             return screen && !t.visible(screen, QStringLiteral("processingStopButton"))
                 && !t.visible(screen, QStringLiteral("csvErrorAlert")) && RunCenter::shared().researchProgress().currentPhase() == u"Stopped";
         },
         // A finished long list takes the founder to the shortlist when it ends while shown,
         // and shows itself idle when it ended while the founder looked elsewhere.
         [](Founder &t) {
             if (t.shell->shownScreenName() == CSVUploadController::shortlistName)
                 return true;
             CSVUploadView *screen = t.shown<CSVUploadView>();
             // Stopped and finished runs leave the card looking alike here, with no Stop and no
             // alert. Only the phase tells them apart, so anything but "Stopped" counts as
             // finished.
             return screen && !t.visible(screen, QStringLiteral("processingStopButton")) && !t.visible(screen, QStringLiteral("csvErrorAlert"))
                 && RunCenter::shared().researchProgress().currentPhase() != u"Stopped";
         },
         [](Founder &t, const QStringList &links) {
             t.queue(links);
             // A QPointer, because the screen may be destroyed while waitFor() lets the app go on.
             // It then turns null and the checks below fail cleanly instead of touching a dead
             // widget.
             QPointer<CSVUploadView> screen = t.shown<CSVUploadView>();
             if (!screen || !waitFor([&] { return screen && t.visible(screen, QStringLiteral("runResearchAgentButton")); }) || !screen)
                 return false;
             auto *run = screen->findChild<QAbstractButton *>(QStringLiteral("runResearchAgentButton"));
             // A refusal takes one of two forms. If the button is disabled, its label must say
             // that a run is going or stopping; disabled for another reason, it does not count. If
             // it can still be clicked, the click must bring up the refusal text in the alert
             // strip.
             if (!run->isEnabled())
                 return run->text() == u"Running..." || run->text() == u"Stopping...";
             screen->controller()->setPythonCheck(pythonFound);
             QTest::mouseClick(run, Qt::LeftButton);
             // The screen is looked at again after the click, and the strip is held by its own
             // QPointer, since it is polled for up to 60 seconds.
             QPointer<NoticeStrip> strip = screen ? screen->findChild<NoticeStrip *>(QStringLiteral("csvErrorAlert")) : nullptr;
             return waitFor([&] { return strip && strip->isVisible() && strip->message() == CSVUploadViewModel::refusalWhileAnotherRuns(); }, 60s);
         },
         // The queue popup shows the long list's queue: its "Clear Queue & Stop" stops the run.
         {{"the queue popup's Clear Queue & Stop", shortlistRow, [](Founder &t) { clickInQueuePopup(t, QStringLiteral("clearQueueButton")); }}}},
        shortlistKind("shortlist queue", ::RunKind::ShortlistResearch, &Founder::startShortlistQueue,
                      [](Founder &t, const QStringList &links) {
                          // The same click as a real start; only the outcome differs, as the
                          // refusal arrives as the queue's status message.
                          startShortlistQueue(t, links);
                          QPointer<InvestorTableView> screen = t.shown<InvestorTableView>();
                          // The start first asks the backend what is already researched: a slow
                          // machine takes its time, and the held run cannot end meanwhile.
                          return waitFor([&] { return screen && screen->processingQueue()->statusMessage() == CSVUploadViewModel::refusalWhileAnotherRuns(); },
                                         60s);
                      },
                      // The queue popup lists the batch's queue, with its Force Stop.
                      {longListCard(),
                       {"the queue popup's Force Stop", shortlistRow, [](Founder &t) { clickInQueuePopup(t, QStringLiteral("forceStopButton")); }}}),
        // A rerun is a run of the shortlist's pipeline: it shows, stops and ends as a batch does.
        shortlistKind("shortlist rerun", ::RunKind::ShortlistRerun,
                      [](Founder &t, const QStringList &links) {
                          // Declared outside the macro, which runs its statement in a scope of its
                          // own; a variable declared inside would be gone on the next line.
                          QAction *rerun = nullptr;
                          ASSERT_NO_FATAL_FAILURE(rerun = tickResearchedRows(t, links));
                          ASSERT_TRUE(rerun->isEnabled());
                          // Fires the action directly, without opening the menu on screen.
                          rerun->trigger();
                      },
                      // While another run goes on the rerun is not offered.
                      [](Founder &t, const QStringList &links) {
                          // The rows are ticked just as for a real rerun, so a disabled action
                          // comes from the other run and not from an empty selection.
                          QAction *rerun = tickResearchedRows(t, links);
                          return rerun && !rerun->isEnabled();
                      },
                      // The rerun's links are not queued: the queue popup lists nothing to stop.
                      {longListCard()}),
        // The workflow's step two: its own Stop, and the long list's card shows its run too.
        {"workflow step two",
         ::RunKind::WorkflowResearch,
         workflowRow,
         &Founder::startWorkflowResearch,
         [](Founder &t) { return t.shownText(QStringLiteral("stepControl")) == u"Stop Research"; },
         [](Founder &t) { t.click(t.shell->detailWidget(), QStringLiteral("stepControl")); },
         [](Founder &t) {
             // "Refine Selection" is also the control's label before a start, so the notice is
             // what proves that a run was stopped.
             return t.shownText(QStringLiteral("stepNotice")) == workflowStoppedWords() && t.shownText(QStringLiteral("stepControl")) == u"Refine Selection";
         },
         [](Founder &t) {
             return t.shownText(QStringLiteral("stepControl")) == u"Next" && t.shownText(QStringLiteral("stepNotice")).startsWith(QStringLiteral("Research completed"));
         },
         [](Founder &t, const QStringList &links) {
             // Goes through the workflow's first two steps again while the other run continues;
             // only the last click, the one that starts research, is expected to be refused.
             startWorkflowResearch(t, links);
             // The workflow puts its own words in front of the shared refusal text, so the whole
             // notice is put together before comparing.
             const QString refused = QStringLiteral("Research could not start: ") + CSVUploadViewModel::refusalWhileAnotherRuns();
             return waitFor([&] { return t.shownText(QStringLiteral("stepNotice")) == refused; }, 60s);
         },
         {longListCard()}},
    };
}

ResearchNavigationFixture::RunRow ResearchNavigationFixture::kindNamed(const char *name)
{
    // The row is returned as a copy, because the list it comes from lives only as long as this
    // loop.
    for (const RunRow &kind : runKinds())
        if (QLatin1String(kind.name) == QLatin1String(name))
            return kind;
    // An unknown name fails the test but still returns. The empty row has no callbacks, and
    // calling an empty std::function throws, so callers should use names that runKinds() lists.
    ADD_FAILURE() << "no run kind " << name;
    return {};
}

QList<ResearchNavigationFixture::ResearchScreen> ResearchNavigationFixture::researchScreens()
{
    // Looks in whatever screen is shown, so the shortlist and the workflow can share it: both
    // carry the run line under the same object names.
    const auto clickLineStop = [](Founder &t) { t.click(t.shell->detailWidget(), QStringLiteral("researchRunStopButton")); };
    return {
        // The long list's card shows every research run with its Stop, and its start is busy.
        {"the long list",
         longListRow,
         [](Founder &t, const QString &) {
             // The origin passed in is ignored, as this check reads no words about where the run
             // began. A disabled start button together with a visible Stop is the evidence.
             CSVUploadView *screen = t.shown<CSVUploadView>();
             auto *run = screen ? screen->findChild<QAbstractButton *>(QStringLiteral("runResearchAgentButton")) : nullptr;
             return run && !run->isEnabled() && t.visible(screen, QStringLiteral("processingStopButton"));
         },
         longListCard().clickStop},
        {"the shortlist", shortlistRow, &Founder::showsRunLine, clickLineStop},
        {"the workflow", workflowRow, &Founder::showsRunLine, clickLineStop},
    };
}

bool ResearchNavigationFixture::showsRunLine(Founder &t, const QString &startedFrom)
{
    QWidget *screen = t.shell->detailWidget();
    auto *stop = screen ? screen->findChild<QAbstractButton *>(QStringLiteral("researchRunStopButton")) : nullptr;
    // With startedFrom "the shortlist" the line must begin "Research started from the shortlist is
    // running"; words after that are left open.
    const QString running = QStringLiteral("Research started from %1 is running").arg(startedFrom);
    return stop && stop->isVisible() && stop->isEnabled() && t.labelText(screen, QStringLiteral("researchRunWords")).startsWith(running);
}

QAction *ResearchNavigationFixture::tickResearchedRows(Founder &t, const QStringList &links)
{
    // The name is the part after the link's last slash: a link ending in "/in/ana" gives "ana". A
    // link with a trailing slash would give an empty name.
    for (const QString &link : links)
        t.addResearchedRow(link, {{QStringLiteral("name"), link.section(QLatin1Char('/'), -1)},
                                  {QStringLiteral("reason"), researchedBefore},
                                  {QStringLiteral("headline"), QStringLiteral("Angel investor")},
                                  {QStringLiteral("location"), QStringLiteral("Lisbon, Portugal")},
                                  {QStringLiteral("contact"), true}});
    InvestorTableView *screen = t.shown<InvestorTableView>();
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return nullptr;
    // The rows were added behind the screen's back, so the change is announced before waiting for
    // them to show up in the list.
    NotificationCenter::shared().post(QStringLiteral("investorDataChanged"));
    // The rows of these links are ticked, not the rows earlier runs left on the shortlist.
    QSet<QString> ticked;
    // The set is rebuilt on every poll, so ids from an earlier look cannot linger. It holds ids
    // without repeats and is compared with the number of links: three links need three different
    // rows. A repeated link, or a row hidden by the screen's filter, would keep the counts apart
    // until the 30 seconds run out.
    EXPECT_TRUE(waitFor(
        [&] {
            ticked.clear();
            for (const Investor &investor : screen->filteredInvestors())
                if (links.contains(investor.linkedInUrl))
                    ticked.insert(investor.supabaseId());
            return ticked.size() == links.size();
        },
        30s));
    // Selected through the view model, and before the menu is rebuilt, so the action's enabled
    // state is worked out for these rows.
    screen->viewModel()->setSelectedInvestors(ticked);
    QAction *rerun = selectionAction(screen, QStringLiteral("Rerun Investor Research"));
    EXPECT_NE(rerun, nullptr);
    return rerun;
}

void ResearchNavigationFixture::startShortlistQueue(Founder &t, const QStringList &links)
{
    t.queue(links);
    InvestorTableView *screen = t.shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    // The button is waited for because the links have only just been queued.
    ASSERT_TRUE(waitFor([&] { return t.visible(screen, QStringLiteral("researchQueuedButton")); }));
    t.click(screen, QStringLiteral("researchQueuedButton"));
}

void ResearchNavigationFixture::clickQualifyInvestors(Founder &t)
{
    DashboardView *screen = t.shown<DashboardView>();
    ASSERT_NE(screen, nullptr);
    // Step one selects the matches; a workflow that opens on another step (step three's review
    // shows no step control) goes back to it through its timeline.
    ASSERT_TRUE(waitFor([&] { return !t.shownText(QStringLiteral("stepControl")).isEmpty() || screen->viewModel()->currentStep() != 0; }, 30s));
    // Steps count from zero here: step one is 0, so a workflow opened on step three reports 2 and
    // is sent back by a click on "timelineStep0".
    if (screen->viewModel()->currentStep() != 0) {
        auto *stepOne = screen->findChild<HorizontalTimelineStepView *>(QStringLiteral("timelineStep0"));
        ASSERT_NE(stepOne, nullptr);
        ASSERT_TRUE(waitFor([&] { return stepOne->isVisible(); }, 30s));
        QTest::mouseClick(stepOne, Qt::LeftButton);
    }
    // One control serves several steps under changing labels. Clicking before it reads "Qualify
    // Investors" could set off another step's action.
    ASSERT_TRUE(waitFor([&] { return t.shownText(QStringLiteral("stepControl")) == u"Qualify Investors"; }, 30s)) << t.shownText(QStringLiteral("stepControl")).toStdString();
    t.click(screen, QStringLiteral("stepControl"));
}

void ResearchNavigationFixture::startWorkflowResearch(Founder &t, const QStringList &links)
{
    // Matches come first, since step one has nothing of these links to select without them.
    ASSERT_NO_FATAL_FAILURE(t.matchInvestors(links));
    ASSERT_NO_FATAL_FAILURE(clickQualifyInvestors(t));
    DashboardView *screen = t.shown<DashboardView>();
    // All four conditions must hold before the click. The step and loading state show that step
    // two has settled, the count that it picked up exactly as many investors as there are links,
    // and the label that the click will start research. For two links, the view model must report
    // step 1, Completed and two investors.
    ASSERT_TRUE(waitFor(
        [&] {
            const DashboardViewModel *workflow = screen->viewModel();
            return workflow->currentStep() == 1 && workflow->step2LoadingState() == Step2LoadingState::Completed
                && workflow->step2InvestorsToResearch().size() == links.size() && t.shownText(QStringLiteral("stepControl")) == u"Refine Selection";
        },
        60s))
        << "step two selects the matched investors";
    t.click(screen, QStringLiteral("stepControl"));
}

void ResearchNavigationFixture::matchInvestors(const QStringList &links)
{
    BackendClient *client = AuthService::shared().supabase();
    // Needs a signed-in founder; the id limits the deletion below and marks the new matches as
    // theirs.
    const QString founder = AuthService::shared().currentUser().value().id;
    BackendQuery forget = client->from(QStringLiteral("matched_investors"));
    // Old matches are removed so that step two's count can equal the number of links. The filter
    // on user_id leaves other users' matches alone.
    forget.deleteRows().eq(QStringLiteral("user_id"), founder);
    ASSERT_TRUE(runTask(executeNavigationQuery(forget)).value().ok());

    SqliteDatabase db;
    QString error;
    // The investors are written straight into the backend's database file, while the matches below
    // go through the client.
    ASSERT_TRUE(db.open(QDir(AppSettings::shared().dataDirectory()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
    const TableInfo &table = *TableCatalogue::builtIn().table(QStringLiteral("angel_investors"));
    for (const QString &link : links) {
        // One fresh id ties the two records together: it is the investor's id here and the match's
        // investor_id below.
        const QString id = UuidText::lower(UuidText::random());
        const QString name = link.section(QLatin1Char('/'), -1);
        const QJsonObject row{{QStringLiteral("id"), id},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("link"), QStringLiteral("https://directory.example/") + name},
                              {QStringLiteral("linkedin"), link}};
        // prepare() takes the column names and write() the values, so both are given the same row.
        // The investor is stored before the match that points to it.
        InvestorWriter writer(db, table);
        ASSERT_TRUE(writer.prepare(row.keys(), &error)) << error.toStdString();
        ASSERT_TRUE(writer.write(row, &error)) << error.toStdString();
        BackendQuery match = client->from(QStringLiteral("matched_investors"));
        match.insert(QJsonObject{{QStringLiteral("investor_id"), id},
                                 {QStringLiteral("user_id"), founder},
                                 {QStringLiteral("similarity_score"), 0.9},
                                 {QStringLiteral("is_match"), true}});
        ASSERT_TRUE(runTask(executeNavigationQuery(match)).value().ok());
    }
}

// The button is given by object name and searched for inside the popup, not on the screen behind
// it. Opening the popup and showing its buttons are waited for separately, because a presented
// popup need not have its controls ready yet.
void ResearchNavigationFixture::clickInQueuePopup(Founder &t, const QString &button)
{
    InvestorTableView *screen = t.shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    // The queue's controls show once the shortlist has counted its queue.
    ASSERT_TRUE(waitFor([&] { return t.visible(screen, QStringLiteral("queueStatusButton")); }, 30s));
    t.click(screen, QStringLiteral("queueStatusButton"));
    ASSERT_TRUE(waitFor([&] { return screen->processingQueuePopup() && screen->processingQueuePopup()->isPresented(); }));
    ASSERT_TRUE(waitFor([&] { return t.visible(screen->processingQueuePopup(), button); })) << button.toStdString();
    t.click(screen->processingQueuePopup(), button);
}

void ResearchNavigationFixture::startUntilAProfileIsDone(const RunRow &kind, const QStringList &links)
{
    // Children noted for an earlier run are dropped first, so that the wait below is for a child
    // of this run.
    forgetChildren();
    // A fatal failure in a called function leaves only that function. The macro passes it on, so
    // nothing is started on a screen that did not open; callers of this method need the same
    // wrapping.
    ASSERT_NO_FATAL_FAILURE(open(kind.screen));
    ASSERT_NO_FATAL_FAILURE(kind.start(*this, links));
    // The child process is awaited before the progress, which shows that the run really launched.
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
    ASSERT_TRUE(waitForProfileDone());
}

bool ResearchNavigationFixture::waitForProfileDone()
{
    // An index of 0 is not enough: the first profile counts as done once the index has moved on to
    // 1. The minute covers slow machines, and a run that is already further along passes at once.
    return waitFor([] { return RunCenter::shared().researchProgress().currentIndex() >= 1; }, 60s);
}
