#include "ShortlistFixture.h"

#include <gmock/gmock.h>

#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ProcessingQueuePopupView.h"
#include "features/shortlist/ShortlistColumns.h"
#include "platform/NotificationCenter.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/auth/AuthService.h"
#include "services/research/ResearchQueueStore.h"
#include "support/FileDialogs.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"
#include "support/StoppedBackend.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"
#include "ui/PillButton.h"
#include "ui/PulseEffect.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <ctime>

// Opens the header's selection menu with a click and clicks the item whose text starts with
// `item`, or closes it again without a choice; returns the texts the menu offered.
QStringList chooseFromSelectionMenu(InvestorTableHeaderRow *header, const QString &item = {})
{
    QStringList offered;
    QTimer::singleShot(0, header, [&] {
        QMenu *menu = header->selectionMenu();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            offered.append(action->text());
            if (!item.isEmpty() && !action->isSeparator() && action->text().startsWith(item))
                chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    QTest::mouseClick(header->selectionMenuButton(), Qt::LeftButton);
    return offered;
}

class InvestorTableViewTest : public ShortlistFixture
{
protected:
    std::unique_ptr<InvestorTableView> showScreen()
    {
        auto screen = std::make_unique<InvestorTableView>();
        screen->resize(1400, 900);
        screen->show();
        EXPECT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading(); }));
        return screen;
    }
};

TEST_F(InvestorTableViewTest, ListsSearchesAndCountsTheShortlist)
{
    signUpFounder();
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Quill")}}, QJsonObject{{QStringLiteral("name"), QStringLiteral("Bo Lind")}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("No Role")}, {QStringLiteral("headline"), QStringLiteral("N/A")},
                             {QStringLiteral("summary"), QStringLiteral("N/A")}}});
    auto screen = showScreen();
    EXPECT_EQ(screen->filteredInvestors().size(), 2);
    auto *footer = screen->findChild<QLabel *>(QStringLiteral("shortlistFooterText"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), QStringLiteral("2 investors in shortlist"));
    EXPECT_EQ(screen->table()->content(), ShortlistStates::TableContent::List);
    // Two investor rows and eight invisible ones make the ten rows of a short list.
    EXPECT_EQ(screen->table()->listView()->model()->rowCount(), 10);
    screen->setSearchQuery(QStringLiteral("ada"));
    EXPECT_EQ(screen->filteredInvestors().size(), 1);
    EXPECT_EQ(footer->text(), QStringLiteral("Showing 1 of 2 investors in shortlist"));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("addInvestorsButton"))->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("queueStatusButton"))->isVisible());
}

// The figures below (2 s, 100 ms, 20 ms) are for the optimised build; the sanitized test build runs
// the same code several times slower. bench/shortlist holds the exact figures on 5,000 rows.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 shortlistBuildSlowdown = 10;
#else
constexpr qint64 shortlistBuildSlowdown = 1;
#endif

// The processor time of the calling thread in milliseconds: what a step of the main thread costs,
// however busy the machine running the tests is.
qint64 shortlistThreadCpuMs()
{
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}

// The longest step of the main thread from its making until stop(), in the thread's own processor
// time: each tick of a short timer ends a step.
class MainThreadSteps
{
public:
    MainThreadSteps()
        : m_stepStart(shortlistThreadCpuMs())
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = shortlistThreadCpuMs();
            m_longest = std::max(m_longest, now - m_stepStart);
            m_stepStart = now;
        });
        m_ticker.start();
    }
    qint64 stop()
    {
        m_ticker.stop();
        return m_longest;
    }

private:
    QTimer m_ticker;
    qint64 m_stepStart;
    qint64 m_longest = 0;
};

// A long shortlist stays responsive: 2,500 rows show within two seconds of opening the screen with
// no step of the main thread over 100 ms, and a keystroke in the search re-filters within 20 ms.
TEST_F(InvestorTableViewTest, ALongShortlistLoadsAndFiltersWithoutStalling)
{
    signUpFounder();
    QList<QJsonObject> rows;
    for (int index = 0; index < 2500; ++index)
        rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Bulk investor %1").arg(index)}});
    addProfiles(rows);

    QElapsedTimer loading;
    loading.start();
    MainThreadSteps steps;
    InvestorTableView screen;
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }, std::chrono::seconds(60)));
    const qint64 loadMs = loading.elapsed();
    const qint64 longestStep = steps.stop();
    ASSERT_EQ(screen.filteredInvestors().size(), 2500);
    EXPECT_LT(loadMs, 2000 * shortlistBuildSlowdown);
    EXPECT_LT(longestStep, 100 * shortlistBuildSlowdown);

    auto *search = screen.findChild<QLineEdit *>(QStringLiteral("shortlistSearchField"));
    ASSERT_NE(search, nullptr);
    // The first eight keystrokes keep all 2,500 rows; the typical one is judged, as the allocator
    // of the sanitized build now and then stalls a single one on a busy machine.
    QList<qint64> keystrokes;
    for (const QChar key : QStringLiteral("investor 12")) {
        const qint64 before = shortlistThreadCpuMs();
        QTest::keyClicks(search, QString(key));
        keystrokes.append(shortlistThreadCpuMs() - before);
    }
    // "12", "120" to "129" and "1200" to "1299".
    EXPECT_EQ(screen.filteredInvestors().size(), 111);
    std::sort(keystrokes.begin(), keystrokes.end());
    EXPECT_LT(keystrokes.at(keystrokes.size() / 2), 20 * shortlistBuildSlowdown);
}

// A shortlist of several pages shows its first page at once, and its footer counts the rows read
// against all of them as the rest comes; once every row is in, it counts the rows shown.
TEST_F(InvestorTableViewTest, TheFirstPageShowsAtOnceAndTheFooterCountsTheRowsAsTheRestComes)
{
    signUpFounder();
    QList<QJsonObject> rows;
    for (int index = 0; index < 2500; ++index)
        rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Paged investor %1").arg(index)}});
    addProfiles(rows);

    struct Seen
    {
        QString footer;
        bool footerShown = false;
        bool spinnerShown = false;
        qsizetype rowsShown = 0;
    };
    QList<Seen> seen;
    InvestorTableView screen;
    screen.resize(1400, 900);
    auto *footer = screen.findChild<QLabel *>(QStringLiteral("shortlistFooterText"));
    auto *spinner = screen.findChild<QWidget *>(QStringLiteral("shortlistLoading"));
    ASSERT_TRUE(footer && spinner);
    // Connected after the screen's own handler: what the screen shows once it has handled the page.
    QObject::connect(screen.viewModel(), &InvestorTableViewModel::loadProgressChanged, &screen, [&] {
        if (screen.viewModel()->loadProgress())
            seen.append({footer->text(), footer->isVisibleTo(&screen), spinner->isVisibleTo(&screen), screen.filteredInvestors().size()});
    });
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }, std::chrono::seconds(60)));

    // The rows are stored within a second or two: pages end within a run of one time.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].footer, QStringLiteral("Loading investors... 1,000 of 2,500"));
    EXPECT_EQ(seen[1].footer, QStringLiteral("Loading investors... 2,000 of 2,500"));
    EXPECT_EQ(seen[2].footer, QStringLiteral("Loading investors... 2,500 of 2,500"));
    for (const Seen &page : seen) {
        EXPECT_TRUE(page.footerShown) << page.footer.toStdString();
        EXPECT_FALSE(page.spinnerShown) << page.footer.toStdString();
        EXPECT_EQ(page.rowsShown, 1000) << page.footer.toStdString();
    }
    EXPECT_EQ(screen.filteredInvestors().size(), 2500);
    EXPECT_EQ(footer->text(), QStringLiteral("2,500 investors in shortlist"));
}

// The rows after the first page fall between its rows in the shortlist's order (every other name
// was stored first): they join the rows shown in one short step of the main thread, not a move of
// the list per row.
TEST_F(InvestorTableViewTest, RowsReadAfterTheFirstPageJoinItWithoutStalling)
{
    signUpFounder();
    const QDateTime firstStored(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    QList<QJsonObject> rows;
    for (int index = 0; index < 2000; ++index) {
        // Names 0, 2, 4, ... are the oldest thousand: the first page.
        const int storedAs = index % 2 == 0 ? index / 2 : 1000 + index / 2;
        rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Scattered investor %1").arg(index, 4, 10, QLatin1Char('0'))},
                                {QStringLiteral("created_at"), firstStored.addSecs(storedAs).toString(Qt::ISODate)}});
    }
    addProfiles(rows);

    MainThreadSteps steps;
    InvestorTableView screen;
    screen.resize(1400, 900);
    auto *listed = qobject_cast<ShortlistTableModel *>(screen.table()->listView()->model());
    ASSERT_NE(listed, nullptr);
    qsizetype firstPageShown = 0;
    QObject::connect(screen.viewModel(), &InvestorTableViewModel::loadProgressChanged, &screen, [&] {
        if (screen.viewModel()->loadProgress() && firstPageShown == 0)
            firstPageShown = screen.filteredInvestors().size();
    });
    // What the list is told once the first page is shown.
    int toldLater = 0;
    const auto countTold = [&] { toldLater += firstPageShown > 0 ? 1 : 0; };
    QObject::connect(listed, &QAbstractItemModel::rowsInserted, &screen, countTold);
    QObject::connect(listed, &QAbstractItemModel::modelReset, &screen, countTold);
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }, std::chrono::seconds(60)));
    const qint64 longestStep = steps.stop();
    ASSERT_EQ(firstPageShown, 1000);
    ASSERT_EQ(screen.filteredInvestors().size(), 2000);
    EXPECT_LT(longestStep, 100 * shortlistBuildSlowdown);
    // Told at once, not once per gap between two rows of the first page.
    EXPECT_EQ(toldLater, 1);
    // Every row is there once, in the order of the names.
    ASSERT_EQ(listed->rowCount(), 2000);
    for (int row = 0; row < 2000; ++row)
        ASSERT_EQ(listed->investorAt(row).name, QStringLiteral("Scattered investor %1").arg(row, 4, 10, QLatin1Char('0')));
}

// The scripts open no browser: the research starts at the click, with no warning about closing one.
TEST_F(InvestorTableViewTest, AnEmptyShortlistWithQueuedLinksIsReadyToResearchAndStartsAtTheClick)
{
    signUpFounder();
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada")),
                                         InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/bo"))});
    auto screen = showScreen();
    screen->processingQueue()->updateQueueCounts();
    EXPECT_EQ(screen->table()->content(), ShortlistStates::TableContent::ReadyToResearch);
    auto *research = screen->findChild<PillButton *>(QStringLiteral("researchQueuedButton"));
    ASSERT_NE(research, nullptr);
    ASSERT_TRUE(research->isVisible());
    research->click();
    ASSERT_TRUE(waitFor([&] { return console->text().contains(QStringLiteral("Starting new batch with 2 pending investors")); }));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("browserCloseWarning")), nullptr);
}

TEST_F(InvestorTableViewTest, TheStartButtonPulsesFromItsFirstShowAndComesBackSwollenButStill)
{
    signUpFounder();
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))});
    auto screen = showScreen();
    screen->processingQueue()->updateQueueCounts();
    auto *research = screen->findChild<PillButton *>(QStringLiteral("researchQueuedButton"));
    ASSERT_NE(research, nullptr);
    ASSERT_TRUE(research->isVisible());
    auto *pulse = qobject_cast<PulseEffect *>(research->graphicsEffect());
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->isPulsing());

    ResearchQueueStore::shared().update([](QList<InvestorData> &entries) { entries.clear(); });
    screen->processingQueue()->updateQueueCounts();
    ASSERT_FALSE(research->isVisible());
    EXPECT_FALSE(pulse->isPulsing());

    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/bo"))});
    screen->processingQueue()->updateQueueCounts();
    ASSERT_TRUE(research->isVisible());
    EXPECT_FALSE(pulse->isPulsing());
    EXPECT_DOUBLE_EQ(pulse->currentScale(), PulseEffect::peakScale);
}

TEST_F(InvestorTableViewTest, TheSelectionMenuOffersBulkActionsOnlyForTickedRows)
{
    signUpFounder();
    const QStringList ids = addProfiles({QJsonObject{}, QJsonObject{}});
    auto screen = showScreen();
    InvestorTableHeaderRow *header = screen->table()->headerRow();
    EXPECT_TRUE(header->selectionMenuButton()->isEnabled());
    EXPECT_EQ(chooseFromSelectionMenu(header, QStringLiteral("Select All")).size(), 2);
    const QStringList texts = chooseFromSelectionMenu(header);
    EXPECT_THAT(texts, ::testing::Contains(QStringLiteral("Rerun Investor Research (2)")));
    EXPECT_THAT(texts, ::testing::Contains(QStringLiteral("Delete Selected (2)")));
    EXPECT_TRUE(screen->table()->listView()->model()->data(screen->table()->listView()->model()->index(0, 0)).isValid());
}

// Three researched rows, one of which has no role and is never shown, and two links still queued.
TEST_F(InvestorTableViewTest, SearchesWithoutMatchSelectionsAndFailedLoadsAreCountedByTheRowsOnScreen)
{
    signUpFounder();
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Quill")}}, QJsonObject{{QStringLiteral("name"), QStringLiteral("Bo Lind")}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("No Role")}, {QStringLiteral("headline"), QStringLiteral("N/A")},
                             {QStringLiteral("summary"), QStringLiteral("N/A")}}});
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/cy")),
                                         InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/di"))});
    auto screen = showScreen();
    screen->processingQueue()->updateQueueCounts();
    auto *footer = screen->findChild<QLabel *>(QStringLiteral("shortlistFooterText"));
    ASSERT_NE(footer, nullptr);
    InvestorTableHeaderRow *header = screen->table()->headerRow();

    // "Select All" ticks the two rows on screen, never the hidden one.
    chooseFromSelectionMenu(header, QStringLiteral("Select All"));
    EXPECT_EQ(screen->viewModel()->selectedInvestors().size(), 2);
    EXPECT_TRUE(screen->viewModel()->isAllSelected(screen->filteredInvestors()));
    EXPECT_THAT(chooseFromSelectionMenu(header), ::testing::Contains(QStringLiteral("Delete Selected (2)")));
    chooseFromSelectionMenu(header, QStringLiteral("Deselect All"));

    // A search that hides every investor says so, though the queue still waits.
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("shortlistSearchField"));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("zed"));
    EXPECT_EQ(screen->table()->content(), ShortlistStates::TableContent::NoMatch);
    auto *message = screen->findChild<QLabel *>(QStringLiteral("noMatchText"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("No investor in your shortlist matches \u201Czed\u201D."));
    EXPECT_EQ(footer->text(), QStringLiteral("Showing 0 of 2 investors in shortlist"));
    auto *clear = screen->findChild<QPushButton *>(QStringLiteral("noMatchClearSearch"));
    ASSERT_TRUE(clear && clear->isVisible());
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("noMatchClearScoreFilter"))->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(screen->table()->content(), ShortlistStates::TableContent::List);
    EXPECT_EQ(footer->text(), QStringLiteral("2 investors in shortlist"));

    // A failed load shows its error and no count of rows that are not on screen.
    ASSERT_TRUE(runTask(AuthService::shared().signOut()));
    NotificationCenter::shared().post(QStringLiteral("ReloadInvestorTable"));
    ASSERT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading() && screen->viewModel()->error().has_value(); }));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("shortlistErrorCard"))->isVisible());
    EXPECT_FALSE(footer->isVisible());
}

// A load the server does not answer says why in the founder's words, keeps the server's own
// words for the log, and Retry brings the list back once the server is there again.
TEST_F(InvestorTableViewTest, ALoadWithoutTheServerSaysWhyAndRetryBringsTheListBack)
{
    signUpFounder();
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Quill")}}});
    auto screen = showScreen();
    ASSERT_EQ(screen->viewModel()->investors().size(), 1);
    auto *errorText = screen->findChild<QLabel *>(QStringLiteral("shortlistErrorText"));
    ASSERT_NE(errorText, nullptr);
    {
        StoppedBackend stopped;
        NotificationCenter::shared().post(QStringLiteral("ReloadInvestorTable"));
        ASSERT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading() && screen->viewModel()->error().has_value(); }));
        EXPECT_TRUE(errorText->isVisible());
        EXPECT_EQ(errorText->text(), QStringLiteral("Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then press Retry."));
        EXPECT_TRUE(logMentions(QStringLiteral("❌ [INVESTOR TABLE] ERROR: network"))) << "the server's own words go to the log";
        ASSERT_TRUE(stopped.restart());
    }
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading() && !screen->viewModel()->error(); }));
    EXPECT_FALSE(errorText->isVisible());
    EXPECT_EQ(screen->viewModel()->investors().size(), 1);
}

TEST_F(InvestorTableViewTest, OnA1440PixelScreenEveryColumnSummaryIncludedIsInSightWithoutScrolling)
{
    signUpFounder();
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Quill")}}});
    auto screen = showScreen();
    screen->resize(1440, 900);
    QCoreApplication::processEvents();
    QListView *rows = screen->table()->listView();
    EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
    const QRect summary = ShortlistColumns::columns().cellRect(rows->visualRect(rows->model()->index(0, 0)), ShortlistColumns::Summary);
    EXPECT_LE(summary.right(), rows->viewport()->width());
    // Narrower, the table scrolls sideways to bring the summary into sight.
    screen->resize(1100, 900);
    QCoreApplication::processEvents();
    EXPECT_GT(rows->horizontalScrollBar()->maximum(), 0);
}

// With the rows' vertical scroll bar shown, the header still scrolls sideways as far as the
// cells, to the last pixel, so each header stands over its column.
TEST_F(InvestorTableViewTest, TheHeaderScrollsSidewaysAsFarAsTheCells)
{
    signUpFounder();
    QList<QJsonObject> profiles;
    for (int index = 0; index < 30; ++index)
        profiles.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index)}});
    addProfiles(profiles);
    auto screen = showScreen();
    screen->resize(1100, 600);
    QListView *rows = screen->table()->listView();
    ASSERT_TRUE(waitFor([&] { return rows->verticalScrollBar()->isVisible() && rows->horizontalScrollBar()->maximum() > 0; }));
    QScrollBar *header = screen->table()->headerScroll()->horizontalScrollBar();
    for (const int position : {rows->horizontalScrollBar()->maximum() / 2, rows->horizontalScrollBar()->maximum()}) {
        rows->horizontalScrollBar()->setValue(position);
        QCoreApplication::processEvents();
        EXPECT_EQ(header->value(), position);
    }
}

TEST_F(InvestorTableViewTest, LeavingTheScreenEndsItsObservers)
{
    signUpFounder();
    auto screen = showScreen();
    screen->hide();
    NotificationCenter::shared().post(ProcessingQueuePopupView::showBrowserWarningForProcessing);
    EXPECT_FALSE(console->text().contains(QStringLiteral("Manual start requested")));
    screen->show();
    ASSERT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading(); }));
    NotificationCenter::shared().post(QStringLiteral("ShowFileImporter"));
    EXPECT_NE(screen->fileImporter(), nullptr);
}

// "Upload CSV File" as the founder goes through it: the triage card, the file dialog, the column
// chooser. A file with no one to research says so in one line and opens no empty queue; one that
// adds people says how many and opens the queue.
TEST_F(InvestorTableViewTest, AnUploadedFileEndsInOneLineSayingWhatItDid)
{
    signUpFounder();
    auto screen = showScreen();
    const auto upload = [&screen](const QUrl &file, int linkColumn) {
        QTest::mouseClick(screen->findChild<QAbstractButton *>(QStringLiteral("addInvestorsButton")), Qt::LeftButton);
        ASSERT_TRUE(screen->addInvestorsTriagePopup() && screen->addInvestorsTriagePopup()->isPresented());
        QTest::mouseClick(screen->addInvestorsTriagePopup()->findChild<QAbstractButton *>(QStringLiteral("uploadCsvOption")), Qt::LeftButton);
        QFileDialog *dialog = FileDialogs::waitForActive();
        ASSERT_NE(dialog, nullptr);
        FileDialogs::accept(dialog, file.toLocalFile());
        ASSERT_TRUE(waitFor([&] { return screen->columnSelector() && screen->columnSelector()->isPresented(); }));
        QTest::mouseClick(screen->columnSelector()->findChild<QAbstractButton *>(QStringLiteral("columnRow_%1").arg(linkColumn)), Qt::LeftButton);
        QTest::mouseClick(screen->columnSelector()->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    };
    auto *notice = screen->findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
    ASSERT_NE(notice, nullptr);

    upload(writeCsv(QStringLiteral("companies.csv"), "Name,Link\nAcme,https://www.linkedin.com/company/acme\n"), 1);
    const QString nothingAdded = QStringLiteral("No one new was added. Skipped 1 row: 1 LinkedIn page that isn’t a profile.");
    ASSERT_TRUE(waitFor([&] { return notice->message() == nothingAdded; })) << notice->message().toStdString();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(screen->processingQueuePopup() && screen->processingQueuePopup()->isPresented());

    upload(writeCsv(QStringLiteral("Connections.csv"),
                    "Notes:\r\n\"When exporting your connection data, you may notice that some of the email addresses are missing.\"\r\n\r\n"
                    "First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n"
                    "Ada,Quill,https://www.linkedin.com/in/ada-quill,,Quill Labs,Founder,01 Mar 2024\r\n"
                    "Bo,Lind,https://www.linkedin.com/in/bo-lind,,\"Lind, Inc.\",Partner,02 Mar 2024\r\n"),
           2);
    ASSERT_TRUE(waitFor([&] { return screen->processingQueuePopup() && screen->processingQueuePopup()->isPresented(); }));
    EXPECT_EQ(notice->message().toStdString(), "Added 2 people to research.");
    // The popup covers the screen's line: it says the same under its title.
    auto *inPopup = screen->processingQueuePopup()->findChild<QLabel *>(QStringLiteral("queueImportSummary"));
    ASSERT_NE(inPopup, nullptr);
    EXPECT_TRUE(inPopup->isVisibleTo(screen->processingQueuePopup()));
    EXPECT_EQ(inPopup->text().toStdString(), "Added 2 people to research.");
    EXPECT_EQ(ResearchQueueStore::shared().entries().size(), 2);
}
