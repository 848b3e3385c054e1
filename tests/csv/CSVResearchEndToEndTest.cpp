// The long list end to end through the application's shell: the founder opens "My Investor
// Longlist", drops a CSV of demo profile links, picks the link column, starts research through
// the browser warning, sits out a shortened batch cooldown and lands on "My Investor Shortlist".
// The real research script reads a demo source folder and writes to the embedded backend.
#include "ResearchRunFixture.h"

#include "app/ContentView.h"
#include "app/SidebarRow.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVInvestorTableModel.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadView.h"
#include "features/shortlist/InvestorTableView.h"
#include "models/SidebarSelection.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "services/tour/OnboardingTooltipManager.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace csv_research_end_to_end {

QCoro::Task<bool> pythonFound()
{
    co_return true;
}

QCoro::Task<BackendResult<QueryResponse>> researchedProfiles()
{
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("profile_url"));
    co_return co_await query.execute();
}

// A widget of this name in any window: sheets open as windows of their own.
QWidget *findInAnyWindow(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible())
            return window;
        if (auto *found = window->findChild<QWidget *>(name); found && found->isVisible())
            return found;
    }
    return nullptr;
}

void clickButton(QWidget *parent, const QString &name)
{
    auto *button = parent ? parent->findChild<QAbstractButton *>(name) : nullptr;
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    button->click();
}

void dropFile(QWidget *target, const QUrl &file)
{
    QMimeData mime;
    mime.setUrls({file});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The research cells of the long list's row of this link, as the screen's table gives them.
QStringList researchCellsOf(QWidget *screen, const QString &link)
{
    auto *table = screen->findChild<CSVInvestorTableView *>(QStringLiteral("csvInvestorTable"));
    const CSVInvestorTableModel *rows = table ? table->tableModel() : nullptr;
    for (int row = 0; rows && row < rows->rowCount(); ++row) {
        if (rows->index(row, CSVInvestorTableModel::LinkColumn).data().toString() != link)
            continue;
        QStringList cells;
        for (int column : {CSVInvestorTableModel::NameColumn, CSVInvestorTableModel::ReasonColumn})
            cells.append(rows->index(row, column).data().toString());
        return cells;
    }
    return {QStringLiteral("no row of ") + link};
}

} // namespace csv_research_end_to_end

using namespace csv_research_end_to_end;

class CSVResearchEndToEndTest : public ResearchRunFixture
{
protected:
    // A founder who answered the profile questions, researching in batches of two.
    void writeAnsweredFounderRow(int dailyLimit = 10)
    {
        writeFounderRow({{QStringLiteral("business_details"), QStringLiteral("Quill Labs sells lab notebooks")},
                         {QStringLiteral("product_description"), QStringLiteral("A notebook that files itself")},
                         {QStringLiteral("achievements"), QStringLiteral("120 paying labs")},
                         {QStringLiteral("billboard"), QStringLiteral("Seed round of 1.5 M")},
                         {QStringLiteral("batch_size"), QStringLiteral("2")},
                         {QStringLiteral("daily_limit"), QString::number(dailyLimit)},
                         {QStringLiteral("research_investors_processed"), 0}});
    }

    // The shell of a founder who went through the onboarding before, on "My Investor Longlist".
    static void openLongList(ContentView &shell, CSVUploadView **screen)
    {
        AuthService::shared().setShowOnboarding(false);
        shell.resize(1400, 900);
        shell.show();
        shell.findChild<SidebarRow *>(QStringLiteral("sidebarRow_My Investor Longlist"))->click();
        *screen = qobject_cast<CSVUploadView *>(shell.detailWidget());
        ASSERT_NE(*screen, nullptr);
    }

    // The long list with its queue shown, the research started from its button.
    static void startResearchOnLongList(ContentView &shell, CSVUploadView **screen)
    {
        ASSERT_NO_FATAL_FAILURE(openLongList(shell, screen));
        (*screen)->controller()->setPythonCheck(pythonFound);
        ASSERT_TRUE(waitFor([&] { return (*screen)->findChild<QWidget *>(QStringLiteral("csvWorkingArea"))->isVisible(); }));
        clickButton(*screen, QStringLiteral("runResearchAgentButton"));
    }
};

TEST_F(CSVResearchEndToEndTest, ADroppedCsvIsResearchedInBatchesAndTheShellLandsOnTheShortlist)
{
    writeAnsweredFounderRow();
    const QStringList links = demoSourceLinks(3);
    QByteArray csv = "Name,LinkedIn Profile\r\n";
    for (const QString &link : links)
        csv += "Demo investor," + link.toUtf8() + "\r\n";
    const QUrl file = writeCsv(QStringLiteral("Demo Investors.CSV"), csv);
    // The research view model the screen takes over; it launches through the test's bridge.
    std::unique_ptr<CSVUploadViewModel> research = makeRunViewModel();

    ContentView shell;
    CSVUploadView *screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(openLongList(shell, &screen));
    ASSERT_EQ(screen->controller()->viewModel(), research.get());
    screen->controller()->setPythonCheck(pythonFound);

    dropFile(screen->findChild<QWidget *>(QStringLiteral("uploadInterface")), file);
    QWidget *selector = nullptr;
    ASSERT_TRUE(waitFor([&] { return (selector = findInAnyWindow(QStringLiteral("columnSelectorPopup"))) != nullptr; }));
    clickButton(selector, QStringLiteral("columnRow_1"));
    clickButton(selector, QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitFor([&] { return queuedLinks() == links; })) << queuedLinks().join(' ').toStdString();
    EXPECT_FALSE(findInAnyWindow(QStringLiteral("columnSelectorPopup")));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("csvWorkingArea"))->isVisible());

    // Every batch limit the run meets shows its card with the countdown running, and the paused
    // run keeps the research flag through it.
    QStringList countdowns;
    bool flagLetGoInCooldown = false;
    QObject::connect(research.get(), &CSVUploadViewModel::popupsChanged, screen, [&] {
        auto *card = screen->findChild<OverlayHost *>(QStringLiteral("batchLimitPopup"));
        if (research->showBatchLimitPopup() && card->isPresented()) {
            countdowns.append(card->findChild<QLabel *>(QStringLiteral("batchCountdown"))->text());
            flagLetGoInCooldown = flagLetGoInCooldown || !RunCenter::shared().isResearchHeld();
        }
    });

    // The screen is left only when the whole run is done: its child ended, its flag cleared and
    // every profile counted.
    QStringList stateAtSwitch;
    ASSERT_NE(research->selection(), nullptr);
    QObject::connect(research->selection(), &SidebarSelection::changed, screen, [&] {
        if (research->selection()->item() && research->selection()->item()->name() == CSVUploadController::shortlistName)
            stateAtSwitch << QStringLiteral("children %1, run flag %2, counted %3")
                                 .arg(CSVUploadViewModel::runningResearchChildren().size())
                                 .arg(RunCenter::shared().isResearchHeld())
                                 .arg(research->dailyProcessedCount());
    });

    const QString tourStepKey = OnboardingTooltipManager::tooltipKey(OnboardingTooltipManager::OnboardingStep::runResearchAgent);
    ASSERT_FALSE(Defaults::standard().flag(tourStepKey));
    clickButton(screen, QStringLiteral("runResearchAgentButton"));
    EXPECT_TRUE(Defaults::standard().flag(tourStepKey)) << "starting the research ends the tour's research step";
    ASSERT_TRUE(waitFor([&] { return shell.shownScreenName() == CSVUploadController::shortlistName; }, 180s))
        << "still on " << shell.shownScreenName().toStdString();

    EXPECT_TRUE(qobject_cast<InvestorTableView *>(shell.detailWidget()));
    EXPECT_EQ(stateAtSwitch.join(QStringLiteral("; ")).toStdString(), "children 0, run flag 0, counted 3");
    ASSERT_FALSE(countdowns.isEmpty()) << "the run never paused between its batches";
    EXPECT_EQ(countdowns.first(), QStringLiteral("Next batch starts in: 00:15"));
    EXPECT_FALSE(flagLetGoInCooldown);
    EXPECT_EQ(researchedToday(), 3);
    const auto rows = runTask(researchedProfiles());
    ASSERT_TRUE(rows && rows->ok());
    QStringList researched;
    for (const QJsonValue &row : rows->value().rows())
        researched.append(row.toObject().value(QStringLiteral("profile_url")).toString());
    EXPECT_THAT(researched, ::testing::UnorderedElementsAreArray(links));
}

// Past the day's limit, "Continue Anyway" pauses the run before it goes on: the card of that pause
// says it is the wait before researching past today's limit, not that a batch's limit was
// reached (the day's batch has researched nobody yet).
TEST_F(CSVResearchEndToEndTest, ThePauseAfterContinueAnywaySaysItIsBeforeGoingPastTodaysLimit)
{
    writeAnsweredFounderRow(1);
    queue(sourceLinks(2));
    std::unique_ptr<CSVUploadViewModel> research = makeRunViewModel();
    ContentView shell;
    CSVUploadView *screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(startResearchOnLongList(shell, &screen));
    auto *dailyPopup = screen->findChild<OverlayHost *>(QStringLiteral("dailyLimitWarningPopup"));
    ASSERT_NE(dailyPopup, nullptr);
    ASSERT_TRUE(waitFor([&] { return dailyPopup->isPresented(); }, 60s)) << "the day's limit halts the run";

    QStringList pauses;
    auto *card = screen->findChild<OverlayHost *>(QStringLiteral("batchLimitPopup"));
    QObject::connect(research.get(), &CSVUploadViewModel::popupsChanged, screen, [&] {
        if (research->showBatchLimitPopup() && card->isPresented() && pauses.isEmpty())
            pauses.append(QStringList{card->findChild<QLabel *>(QStringLiteral("limitPopupTitle"))->text(),
                                      card->findChild<QLabel *>(QStringLiteral("batchCountdown"))->text()}
                              .join(QStringLiteral(" | ")));
    });
    ASSERT_TRUE(waitFor([&] { return dailyPopup->findChild<QAbstractButton *>(QStringLiteral("continueAnywayButton"))->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(clickButton(dailyPopup, QStringLiteral("continueAnywayButton")));
    ASSERT_TRUE(waitFor([&] { return researchedToday() == 2; }, 60s)) << "the run goes on past the limit";
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(pauses.join(QStringLiteral("; ")).toStdString(), "Going On Past Today's Limit | Next batch starts in: 05:00");
}

// A long list whose research script is missing on this computer: the error strip says what
// happened, what is kept and what to press, in the app's words; the bridge's own words are in the
// log, and the run lets go of the research.
TEST_F(CSVResearchEndToEndTest, ARunWhoseScriptIsMissingSaysSoInTheFoundersWords)
{
    writeAnsweredFounderRow();
    queue(sourceLinks(2));
    ASSERT_TRUE(QFile::remove(bridge->bridge().scriptsFolder() + QStringLiteral("/linkedin_automation.py")));
    std::unique_ptr<CSVUploadViewModel> research = makeRunViewModel();
    ContentView shell;
    CSVUploadView *screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(startResearchOnLongList(shell, &screen));
    auto *strip = screen->findChild<NoticeStrip *>(QStringLiteral("csvErrorAlert"));
    ASSERT_TRUE(waitFor([&] { return strip->isVisible(); }, 60s));
    EXPECT_EQ(strip->message().toStdString(),
              "Research stopped: a part of Dorizozo is missing on this computer. The investors researched so far are kept. Quit Dorizozo, "
              "open it again and start the research again; if this comes back, install Dorizozo again.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Research stopped: Could not find automation script")));
    EXPECT_TRUE(waitForRunToSettle());
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
}

// A run whose profiles all fail for one reason the script knows: the error strip says that reason
// and the step that mends it, not that the automation failed, and each row says that its research
// failed and why instead of waiting for research.
TEST_F(CSVResearchEndToEndTest, ARunWhoseProfilesAllFailSaysWhyOnTheStripAndOnEachRow)
{
    writeAnsweredFounderRow();
    for (const FailingRun &test : failingRuns()) {
        SCOPED_TRACE(test.name);
        useSourceFolder(test.sourceFolder);
        ResearchQueueStore::shared().clear();
        queue(test.links);
        std::unique_ptr<CSVUploadViewModel> research = makeRunViewModel();
        ContentView shell;
        CSVUploadView *screen = nullptr;
        ASSERT_NO_FATAL_FAILURE(startResearchOnLongList(shell, &screen));
        auto *strip = screen->findChild<NoticeStrip *>(QStringLiteral("csvErrorAlert"));
        // The screen may open on how the case before ended: the strip is read once it speaks of this run.
        const QString stopped = QStringLiteral("Research stopped: ") + test.runReason();
        EXPECT_TRUE(waitFor([&] { return strip->isVisible() && strip->message() == stopped; }, 60s)) << strip->message().toStdString();
        const QString reason = test.rowReason();
        const QString expectedCells = QStringLiteral("Research failed | ") + reason.left(1).toUpper() + reason.mid(1);
        for (const QString &link : test.links)
            EXPECT_TRUE(waitFor([&] { return researchCellsOf(screen, link).join(QStringLiteral(" | ")) == expectedCells; }))
                << researchCellsOf(screen, link).join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(waitForRunToSettle());
    }
}
