/*
 * Drives the CSV upload screen the way a founder does: it picks files in the dialog, clicks
 * columns and buttons, and reads back labels, notices, table rows and the stored queue. The
 * fixture signs a founder up, showScreen() builds the view, and two helpers carry a file through
 * dialog and column chooser. Screen and tests meet in ResearchQueueStore::shared(),
 * RunCenter::shared() and Defaults::standard(), so a test changes those to move the screen and
 * checks them afterwards. Imports and saves finish later, hence the waitFor() calls, and "held"
 * objects stop such work at a known point. The table tests at the end need no sign-in and use the
 * view and its model alone.
 */
#include "ResearchFixture.h"

#include "features/csv/CSVInvestorTableModel.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "models/SidebarSelection.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/StoredListText.h"
#include "services/runs/RunCenter.h"
#include "support/FileDialogs.h"
#include "support/HeldBulkWorkers.h"
#include "support/HeldQueueReads.h"
#include "support/LogMentions.h"
#include "support/ReadOnlyFolder.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/StoppedBackend.h"

#include "platform/Defaults.h"
#include "ui/FileChooser.h"
#include "ui/NoticeStrip.h"
#include "ui/SheetDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QHideEvent>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gmock/gmock.h>

#include <functional>
#include <optional>

namespace {

// Answers yes at once without looking for an interpreter, so the check's result does not depend on
// the machine the tests run on. The co_return is what makes this a coroutine, as its QCoro::Task
// return type needs.
QCoro::Task<bool> csvViewTestPythonFound()
{
    co_return true;
}

// The screen over the signed-in founder's queue, shown in a window of its own.
class CSVUploadViewTest : public ResearchFixture
{
protected:
    // Only the sign-up happens here. The screen is left to showScreen(), because several tests
    // must fill the queue or hold its reads before the view first looks at it.
    void SetUp() override
    {
        ResearchFixture::SetUp();
        signUpFounderWithCompanyDetails();
    }
    void TearDown() override
    {
        // The view goes while everything the base fixture set up still stands. Left to the
        // member's own destructor it would outlive the base TearDown().
        screen.reset();
        ResearchFixture::TearDown();
    }

    // Builds a new view on each call and drops the one before, so references and child pointers
    // taken from an earlier screen are dead after a second call or a screen.reset().
    CSVUploadView &showScreen()
    {
        screen = std::make_unique<CSVUploadView>(&selection);
        // Replaced before show(), so nothing the shown screen does can reach the real check first.
        screen->controller()->setPythonCheck(csvViewTestPythonFound);
        screen->resize(1200, 800);
        screen->show();
        return *screen;
    }

    // Finds the widget by object name and asks whether it is hidden anywhere between itself and
    // the screen, whatever the state of the window. A name that no widget has also gives false, so
    // an EXPECT_FALSE on it says something only if the name is right. showScreen() must have run,
    // as the pointer is used unchecked.
    bool shown(const char *name) const
    {
        auto *widget = screen->findChild<QWidget *>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(screen.get());
    }

    // Picks the file in the real file dialog (opened from the upload area, or over a list from
    // "Add More Investors"), clicks the link column in the column chooser (after whileChoosing, if
    // given) and confirms; returns once the import's line says what it did.
    void importThroughDialog(const QUrl &file, int linkColumn, const std::function<void()> &whileChoosing = {})
    {
        // An ASSERT inside a helper leaves only that helper. The wrapper makes a failure there
        // stop this function too, and the tests wrap their own calls for the same reason.
        ASSERT_NO_FATAL_FAILURE(chooseColumnThroughDialog(file, linkColumn, whileChoosing));
        auto *summary = screen->findChild<NoticeStrip *>(QStringLiteral("csvImportSummary"));
        // The strip is already up while the file is read, so being visible is not enough. Any line
        // that does not start with "Reading" ends the wait, including the one saying that the
        // queue is still loading.
        ASSERT_TRUE(waitFor([&] { return shown("csvImportSummary") && !summary->message().startsWith(QStringLiteral("Reading")); }));
    }

    // importThroughDialog() up to the click on the chooser's confirm button.
    void chooseColumnThroughDialog(const QUrl &file, int linkColumn, const std::function<void()> &whileChoosing)
    {
        // An empty queue offers the upload area's button and a filled one "Add More Investors";
        // the helper takes the one on screen, so the same call works for a first and a later
        // import.
        const char *picker = shown("uploadInterface") ? "selectCsvFileButton" : "addMoreInvestorsButton";
        QTest::mouseClick(screen->findChild<QAbstractButton *>(QString::fromLatin1(picker)), Qt::LeftButton);
        QFileDialog *dialog = FileDialogs::waitForActive();
        ASSERT_NE(dialog, nullptr);
        FileDialogs::accept(dialog, file.toLocalFile());
        // Columns count from 0: in a file headed "Name,URL" the links are in column 1, whose row
        // is named columnRow_1.
        const QString row = QStringLiteral("columnRow_%1").arg(linkColumn);
        QWidget *chooser = nullptr;
        // Waits for the wanted row and not just for a sheet, since the sheet on top may be another
        // one or not filled yet. The lambda leaves the sheet it found in chooser for the clicks
        // below.
        ASSERT_TRUE(waitFor([&] {
            chooser = SheetDialog::topmostOver(screen->window());
            return chooser && chooser->findChild<QAbstractButton *>(row);
        }));
        // Runs when the columns are already listed but nothing is confirmed, so a hold taken here
        // stops the import itself and not the reading of the headers.
        if (whileChoosing)
            whileChoosing();
        QTest::mouseClick(chooser->findChild<QAbstractButton *>(row), Qt::LeftButton);
        // Returns right after the click, with the import possibly still under way;
        // importThroughDialog() adds the wait for its end.
        QTest::mouseClick(chooser->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    }

    // Declared before the screen, which is given its address: members are destroyed in reverse
    // order, so the selection outlives the view.
    SidebarSelection selection;
    std::unique_ptr<CSVUploadView> screen;
};

// The queue and the processing flag together choose what is seen: no entries and no run gives the
// upload area, a run gives the processing card even over an empty queue, and one entry without a
// run gives the working area. Nothing waits between change and check, so the screen has to follow
// within the call.
TEST_F(CSVUploadViewTest, ShowsTheUploadAreaThenTheWorkingAreaThenTheProcessingCard)
{
    CSVUploadView &view = showScreen();
    EXPECT_TRUE(shown("uploadInterface"));
    EXPECT_FALSE(shown("csvWorkingArea"));
    EXPECT_FALSE(shown("topButtonSection"));

    // Sets the flag alone; no research is started.
    RunCenter::shared().researchProgress().setIsProcessing(true);
    EXPECT_FALSE(shown("uploadInterface"));
    EXPECT_TRUE(shown("processingSection"));
    EXPECT_FALSE(shown("topButtonSection")) << "nothing imported yet";
    RunCenter::shared().researchProgress().setIsProcessing(false);

    // The flag is off again by now, so the working area seen next is owed to the one entry in the
    // queue. With a count of 1 the footer must also use the singular.
    ASSERT_TRUE(ResearchQueueStore::shared().replaceAll({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))}));
    EXPECT_FALSE(shown("uploadInterface"));
    EXPECT_TRUE(shown("csvWorkingArea"));
    EXPECT_TRUE(shown("topButtonSection"));
    EXPECT_FALSE(shown("processingSection"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("csvFooterCount"))->text(), QStringLiteral("1 LinkedIn profile found"));
}

// A founder whose long queue is still being read at sign-in sees it loading, can import a file
// meanwhile, and ends with every stored person and the new one, each once.
TEST_F(CSVUploadViewTest, ALongQueueReadAtSignInShowsLoadingTakesAnImportMeanwhileAndKeepsEveryone)
{
    constexpr int storedPeople = 4000;
    QList<InvestorData> entries;
    for (int at = 0; at < storedPeople; ++at)
        entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/stored-%1").arg(at)));
    // The store keeps the entries and their combined profiles as two lists. Both are filled, one
    // row per entry, so that the next sign-in has a matching pair to read.
    QList<CombinedProfileData> rows;
    for (const InvestorData &entry : std::as_const(entries))
        rows.append(CombinedProfileData::forEntry(entry));
    ResearchQueueStore &store = ResearchQueueStore::shared();
    ASSERT_TRUE(store.replaceAll(entries));
    ASSERT_TRUE(store.replaceCombinedProfiles(rows));

    // Must exist before the sign-in that starts the read. Otherwise the read could be over before
    // the screen is looked at, and the loading state would never be seen.
    HeldQueueReads held;
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    ASSERT_TRUE(store.isLoading());
    CSVUploadView &view = showScreen();
    EXPECT_FALSE(shown("uploadInterface")) << "a queue being read is not an empty one";
    EXPECT_TRUE(shown("csvQueueLoading"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("csvFooterCount"))->text(), ResearchQueueStore::loadingSentence);
    auto *run = view.findChild<QAbstractButton *>(QStringLiteral("runResearchAgentButton"));
    // Running and deleting both act on the list, so neither is offered until the list is known.
    EXPECT_FALSE(run->isEnabled());
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("deleteAllInvestorsButton"))->isEnabled());

    // One link is new and one is stored already, so 4,000 stored people and 2 rows must end as
    // 4,001 and not 4,002.
    const QUrl file = writeCsv(QStringLiteral("more.csv"), "URL\nhttps://www.linkedin.com/in/new-one\nhttps://www.linkedin.com/in/stored-7\n");
    ASSERT_NO_FATAL_FAILURE(importThroughDialog(file, 0));
    auto *summary = view.findChild<NoticeStrip *>(QStringLiteral("csvImportSummary"));
    // The import is not finished here: it has its file but waits for the queue, and its line says
    // so. Only after release() does the line turn into "Added".
    EXPECT_EQ(summary->message(), ResearchQueueStore::loadingSentence);
    EXPECT_TRUE(store.isLoading());

    held.release();
    ASSERT_TRUE(waitFor([&] { return summary->message().startsWith(QStringLiteral("Added")); })) << summary->message().toStdString();
    auto *table = view.findChild<CSVInvestorTableView *>(QStringLiteral("csvInvestorTable"));
    // Waited for separately from the line above, since the summary and the table need not change
    // at the same moment.
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == storedPeople + 1; }));
    EXPECT_FALSE(shown("csvQueueLoading"));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("csvFooterCount"))->text(), QStringLiteral("4,001 LinkedIn profiles found"));
    // Saving goes on behind the queue, so the settings may be read only after this wait.
    ResearchQueueStore::waitUntilSaved();
    // What is stored is packed text, which has to be unpacked before it is parsed. Text that
    // cannot be unpacked becomes empty bytes instead of ending the test here.
    const auto stored = InvestorData::listFromJson(StoredListText::unpack(Defaults::standard().data(store.userKey(ResearchQueueStore::investorsKey))).value_or(QByteArray()));
    ASSERT_TRUE(stored.ok());
    const QStringList queued = linksOf(stored.value());
    EXPECT_EQ(queued.size(), storedPeople + 1);
    // The duplicate was merged with the stored person, and the new link comes after all the stored
    // ones, so an import that waited does not disturb the existing order.
    EXPECT_EQ(queued.count(QStringLiteral("https://www.linkedin.com/in/stored-7")), 1);
    EXPECT_EQ(queued.last(), QStringLiteral("https://www.linkedin.com/in/new-one"));
}

// Both minimising and leaving the screen reach the view as a hide event. They differ in the
// spontaneous flag, which Qt sets on events from the window system: with it the run goes on,
// without it the run ends.
TEST_F(CSVUploadViewTest, MinimisingTheWindowLeavesTheRunGoing)
{
    CSVUploadView &view = showScreen();
    RunCenter::shared().researchProgress().setIsProcessing(true);
    QHideEvent minimised;
    // Qt gives programs no public setter for this flag, so the one from its test library is used.
    // Without it the event would look like a call to hide().
    QSpontaneKeyEvent::setSpontaneous(&minimised);
    // The cast is needed because event() is protected in QWidget but public in QObject. The call
    // is virtual, so it still arrives at the view.
    static_cast<QObject &>(view).event(&minimised);
    EXPECT_TRUE(RunCenter::shared().researchProgress().isProcessing());
    EXPECT_TRUE(view.controller()->isShown());

    // The same event now comes from the program itself and is not spontaneous, which counts as
    // leaving.
    view.hide();
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing()) << "leaving the screen ends its run";
    EXPECT_FALSE(view.controller()->isShown());
}

// "Delete all investors from this view" removes a list longer than the table shows at once only
// once the founder has answered its question, which names how many go; Cancel, and Return, keep
// them all. A list the table shows whole goes without a question.
TEST_F(CSVUploadViewTest, DeletingAllOfALongListAsksFirstNamingTheCount)
{
    // The two sizes lie on either side of what the table shows at once: 3 people go straight away,
    // 1,200 only after the question.
    struct DeleteCase
    {
        const char *name;
        int people;
        bool asks;
    };
    for (const DeleteCase &deletion : {DeleteCase{"three people", 3, false}, DeleteCase{"1,200 people", 1200, true}}) {
        // Adds the case's name to any failure below, as both cases run through the same lines.
        SCOPED_TRACE(deletion.name);
        QList<InvestorData> entries;
        for (int index = 0; index < deletion.people; ++index)
            entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/person-%1").arg(index)));
        ASSERT_TRUE(ResearchQueueStore::shared().replaceAll(entries));
        // Each case gets its own screen, built over a queue that is already filled; table and
        // deleteAll point into it and end with it.
        CSVUploadView &view = showScreen();
        auto *table = view.findChild<CSVInvestorTableView *>(QStringLiteral("csvInvestorTable"));
        ASSERT_TRUE(waitFor([&] { return table->tableModel()->rowCount() == deletion.people; }));
        auto *deleteAll = view.findChild<QAbstractButton *>(QStringLiteral("deleteAllInvestorsButton"));
        ASSERT_TRUE(deleteAll->isVisible());

        // Looks the box up afresh on each call, since every click on the button may bring a new
        // one. A box that exists but is hidden counts as no question.
        const auto question = [&]() -> QMessageBox * {
            auto *box = view.findChild<QMessageBox *>(QStringLiteral("deleteAllInvestorsQuestion"));
            return box && box->isVisible() ? box : nullptr;
        };
        // The confirm button has to be the last of the three answers: the first two leave the
        // 1,200 people in place for the next round, and the third empties the list.
        if (deletion.asks) {
            // Return, pressed where the focus starts, keeps them as Cancel does.
            for (const char *answer : {"Return", "deleteAllCancelButton", "deleteAllConfirmButton"}) {
                SCOPED_TRACE(answer);
                QTest::mouseClick(deleteAll, Qt::LeftButton);
                ASSERT_TRUE(waitFor([&] { return question() != nullptr; }));
                EXPECT_EQ(question()->text(), QStringLiteral("Delete all 1,200 investors from this view?"));
                EXPECT_EQ(ResearchQueueStore::shared().entries().size(), deletion.people) << "nothing goes before the answer";
                const bool pressesReturn = QLatin1String(answer) == QLatin1String("Return");
                if (pressesReturn) {
                    // The key goes to whatever holds the focus when the box opens, so this fails
                    // if the focus ever starts on the deleting button.
                    QWidget *focused = question()->focusWidget();
                    ASSERT_NE(focused, nullptr);
                    QTest::keyClick(focused, Qt::Key_Return);
                } else {
                    QTest::mouseClick(question()->findChild<QAbstractButton *>(QString::fromLatin1(answer)), Qt::LeftButton);
                }
                // The box must be gone before the next round, or its wait would be met by this old
                // question.
                ASSERT_TRUE(waitFor([&] { return question() == nullptr; }));
                if (pressesReturn || QLatin1String(answer) == QLatin1String("deleteAllCancelButton")) {
                    EXPECT_EQ(ResearchQueueStore::shared().entries().size(), deletion.people) << "Cancel keeps them";
                    EXPECT_EQ(table->tableModel()->rowCount(), deletion.people);
                }
            }
        } else {
            QTest::mouseClick(deleteAll, Qt::LeftButton);
            EXPECT_EQ(question(), nullptr);
        }
        // Reached by both cases, with or without a question, and both must end with nobody in the
        // queue or the table.
        EXPECT_TRUE(waitFor([] { return ResearchQueueStore::shared().entries().isEmpty(); }));
        EXPECT_TRUE(waitFor([&] { return table->tableModel()->rowCount() == 0; }));
        // Drops this case's screen before the next case refills the shared queue, so the old view
        // does not take part in it.
        screen.reset();
    }
}

// The limits the founder saves in the settings are the ones the run checks; the footer shows
// them as soon as the profile changes, not at the next batch.
TEST_F(CSVUploadViewTest, TheFooterFollowsTheLimitsSavedInTheProfile)
{
    ASSERT_TRUE(ResearchQueueStore::shared().replaceAll({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))}));
    CSVUploadView &view = showScreen();
    auto *progress = view.findChild<QLabel *>(QStringLiteral("csvFooterProgress"));
    ASSERT_NE(progress, nullptr);
    // These are the figures for a founder who has saved no limits yet: 50 to a batch and 100 a
    // day.
    EXPECT_EQ(progress->text(), QStringLiteral("Current Batch: 0/50  |  Daily Progress: 0/100"));
    // The limits are written as text, "10" and "40", and shown as numbers. No wait follows, so the
    // label must have changed by the time the call returns.
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("10")}, {QStringLiteral("daily_limit"), QStringLiteral("40")}});
    EXPECT_EQ(progress->text(), QStringLiteral("Current Batch: 0/10  |  Daily Progress: 0/40"));
}

// With the backend out of reach the start cannot tell whether the founder's profile answers are
// stored: it says so, and neither asks the questions again nor holds the run.
TEST_F(CSVUploadViewTest, AStartThatCannotReadTheProfileAnswersSaysSoAndAsksNothing)
{
    ASSERT_TRUE(ResearchQueueStore::shared().replaceAll({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))}));
    CSVUploadView &view = showScreen();
    auto *run = view.findChild<QAbstractButton *>(QStringLiteral("runResearchAgentButton"));
    ASSERT_TRUE(run->isEnabled());
    // Stopped only now, because the sign-up in SetUp() needs a backend. The object stays in scope
    // to the end, so the backend is down through all the checks.
    StoppedBackend down;

    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown("csvErrorAlert"); }));
    // Compared as std::string so that a failure prints both sentences as readable text.
    EXPECT_EQ(view.findChild<NoticeStrip *>(QStringLiteral("csvErrorAlert"))->message().toStdString(),
              CSVUploadController::profileCheckFailedSentence().toStdString());
    // The failed start must leave nothing behind: no questions open, no run going, no hold on
    // research, and the button ready for another try.
    EXPECT_FALSE(view.controller()->showProfileQuestions());
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing());
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
    EXPECT_TRUE(run->isEnabled()) << "the founder can start again once the backend is back";
}

// A founder's file still being read when another founder signs in adds no one to the queue of
// either: the line says the account changed, and the second founder's queue stays empty.
TEST_F(CSVUploadViewTest, AFileStillBeingReadWhenAnotherFounderSignsInAddsNoOne)
{
    CSVUploadView &view = showScreen();
    const QUrl file = writeCsv(QStringLiteral("first.csv"), "URL\nhttps://www.linkedin.com/in/first-one\nhttps://www.linkedin.com/in/first-two\n");
    // An optional lets the hold begin inside the callback, once the chooser is open, instead of
    // where the variable is declared.
    std::optional<HeldBulkWorkers> held;
    // Stops at the confirm click on purpose. importThroughDialog() waits for the "Reading" line to
    // go, which cannot happen while the workers are held.
    ASSERT_NO_FATAL_FAILURE(chooseColumnThroughDialog(file, 0, [&held] { held.emplace(); }));
    auto *summary = view.findChild<NoticeStrip *>(QStringLiteral("csvImportSummary"));
    ASSERT_TRUE(summary->message().startsWith(QStringLiteral("Reading"))) << summary->message().toStdString();

    // The accounts change while the first founder's file is still unread. The second queue must be
    // fully loaded before release(), or finding it empty later could just mean it had not been
    // read yet.
    SessionHelpers::signOut();
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    ASSERT_FALSE(ResearchQueueStore::shared().isLoading());
    held->release();

    // Waits for the import to end, whatever its outcome, so that a wrong message shows up in the
    // next check and not as a timeout.
    ASSERT_TRUE(waitFor([&] { return !view.controller()->viewModel()->isImporting(); }));
    EXPECT_EQ(summary->message().toStdString(), ResearchQueueStore::accountChangedSentence.toStdString());
    EXPECT_TRUE(ResearchQueueStore::shared().entries().isEmpty()) << "the second founder's queue is left alone";
    // The user key is now the second founder's, so this looks at what was saved for that account,
    // once any pending save is done.
    ResearchQueueStore::waitUntilSaved();
    EXPECT_FALSE(StoredListText::unpack(Defaults::standard().data(ResearchQueueStore::shared().userKey(ResearchQueueStore::investorsKey)))
                     .value_or(QByteArray())
                     .contains("first-one"));
}

// Hands an empty file straight to the controller, as the dialog plays no part here. Dismissing has
// to clear the view model's error as well as hide the strip, since the two are checked apart.
TEST_F(CSVUploadViewTest, ImportErrorsShowUntilDismissed)
{
    CSVUploadView &view = showScreen();
    view.controller()->handleFileImport(writeCsv(QStringLiteral("empty.csv"), ""));
    ASSERT_TRUE(waitFor([&] { return shown("csvErrorAlert"); }));
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("csvErrorDismissButton")), Qt::LeftButton);
    EXPECT_FALSE(shown("csvErrorAlert"));
    EXPECT_FALSE(view.controller()->viewModel()->showError());
}

// Both buttons that pick a file open the dialog where the last file came from (the home folder
// at first), and the accepted file goes on to the column chooser.
TEST_F(CSVUploadViewTest, AFileAcceptedInTheDialogOpensTheColumnChooser)
{
    // Forgets any folder remembered earlier; the first dialog can only start in the home folder if
    // none is stored.
    Defaults::standard().remove(FileChooser::lastFolderKey);
    // A folder of its own, different from both the home folder and the test's root, so the second
    // dialog's starting place can only come from the accepted file.
    QDir(files.path()).mkdir(QStringLiteral("exports"));
    const QUrl file = writeCsv(QStringLiteral("exports/links.csv"), "Name,Profile\nAda,https://linkedin.com/in/ada\n");
    CSVUploadView &view = showScreen();
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("selectCsvFileButton")), Qt::LeftButton);
    QFileDialog *dialog = FileDialogs::waitForActive();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir::home().absolutePath());
    FileDialogs::accept(dialog, file.toLocalFile());
    ASSERT_TRUE(waitFor([&] { return view.controller()->viewModel()->showColumnSelectorPopup(); }));
    EXPECT_EQ(view.controller()->viewModel()->csvHeaders(), (QStringList{"Name", "Profile"}));
    EXPECT_EQ(view.controller()->viewModel()->pendingFileURL(), file);
    // Closes the first chooser. Left open, it would satisfy the same wait at the end of the test
    // before the second file was even read.
    view.controller()->cancelColumnSelection();

    // One entry swaps the upload area for the working area, which brings the other file button on
    // screen.
    ASSERT_TRUE(ResearchQueueStore::shared().replaceAll({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/bo"))}));
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("addMoreInvestorsButton")), Qt::LeftButton);
    dialog = FileDialogs::waitForActive();
    ASSERT_NE(dialog, nullptr);
    // The folder is remembered when the file is accepted: the import that followed was cancelled,
    // yet the dialog starts in "exports".
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(files.filePath(QStringLiteral("exports"))).absolutePath());
    FileDialogs::accept(dialog, file.toLocalFile());
    EXPECT_TRUE(waitFor([&] { return view.controller()->viewModel()->showColumnSelectorPopup(); }));
}

// LinkedIn's own Connections export, picked in the dialog: the chooser offers the columns below
// its notes, and the import ends in one line that says what it did, until dismissed.
TEST_F(CSVUploadViewTest, ALinkedInExportPickedInTheDialogEndsInOneLineSayingWhatItDid)
{
    // Notes and a blank line stand above the real header. Of the two data rows one links to a
    // person and one to a company page, which gives the "Added 1" and "Skipped 1" checked below.
    const QUrl file = writeCsv(QStringLiteral("Connections.csv"),
                               "Notes:\r\n\"When exporting your connection data, you may notice that some of the email addresses are missing.\"\r\n\r\n"
                               "First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n"
                               "Ada,Quill,https://www.linkedin.com/in/ada-quill,,Quill Labs,Founder,01 Mar 2024\r\n"
                               "Acme,,https://www.linkedin.com/company/acme,,Acme,,02 Mar 2024\r\n");
    CSVUploadView &view = showScreen();
    // Counted from 0, "First Name" is 0, "Last Name" 1 and "URL" 2. If the notes were taken for
    // the header, value(2) would not be "URL".
    ASSERT_NO_FATAL_FAILURE(importThroughDialog(file, 2, [&view] {
        EXPECT_EQ(view.controller()->viewModel()->csvHeaders().value(2), QStringLiteral("URL"));
    }));
    auto *summary = view.findChild<NoticeStrip *>(QStringLiteral("csvImportSummary"));
    EXPECT_EQ(summary->message().toStdString(), "Added 1 person to research. Skipped 1 row: 1 LinkedIn page that isn’t a profile.");
    EXPECT_EQ(queuedLinks(), QStringList{QStringLiteral("https://www.linkedin.com/in/ada-quill")});
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("csvImportSummaryDismissButton")), Qt::LeftButton);
    EXPECT_FALSE(shown("csvImportSummary"));
}

// A list just imported holds no verdict yet: every row awaits research, and its Contact cell is
// empty rather than a "No" that reads like research said so.
TEST_F(CSVUploadViewTest, AListBeforeResearchShowsNoContactVerdict)
{
    const QUrl file = writeCsv(QStringLiteral("links.csv"), "Name,URL\r\nAda,https://www.linkedin.com/in/ada\r\nBo,https://www.linkedin.com/in/bo\r\n");
    CSVUploadView &view = showScreen();
    ASSERT_NO_FATAL_FAILURE(importThroughDialog(file, 1));
    auto *table = view.findChild<CSVInvestorTableView *>(QStringLiteral("csvInvestorTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->isVisibleTo(&view));
    const QAbstractItemModel &model = *table->model();
    ASSERT_EQ(model.rowCount(), 2);
    for (int row = 0; row < model.rowCount(); ++row) {
        // The file does name Ada and Bo, but the name cell still says that research is awaited:
        // the names in the file are not shown as results.
        EXPECT_EQ(model.index(row, CSVInvestorTableModel::NameColumn).data().toString(), CSVInvestorTableModel::awaitingResearchText);
        EXPECT_EQ(model.index(row, CSVInvestorTableModel::ContactColumn).data().toString(), QString()) << "row " << row;
    }
}

// A file whose people were all researched since it was last imported queues no one again, and
// the line it ends in says why.
TEST_F(CSVUploadViewTest, AFileOfPeopleAllResearchedAlreadySaysSoAndQueuesNoOne)
{
    const QUrl file = writeCsv(QStringLiteral("links.csv"), "Name,URL\r\nAda,https://www.linkedin.com/in/ada\r\nBo,https://www.linkedin.com/in/bo\r\n");
    CSVUploadView &view = showScreen();
    auto *summary = view.findChild<NoticeStrip *>(QStringLiteral("csvImportSummary"));
    ASSERT_NO_FATAL_FAILURE(importThroughDialog(file, 1));
    EXPECT_EQ(summary->message().toStdString(), "Added 2 people to research.");
    // Needed for the second import: its wait ends at any visible line not starting with "Reading",
    // and this first summary, left standing, would end it too early.
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("csvImportSummaryDismissButton")), Qt::LeftButton);

    // Puts a finished result for each of the two links where the check that follows can find it.
    for (const char *link : {"https://www.linkedin.com/in/ada", "https://www.linkedin.com/in/bo"})
        addResearchedRow(QString::fromLatin1(link), {{QStringLiteral("reason"), QStringLiteral("Invests in notebooks")},
                                                     {QStringLiteral("linkedin_connection_request"), QStringLiteral("Hi")}});
    // Takes the people with results out of the queue. With the queue empty again, the second
    // import starts from the upload area.
    ASSERT_TRUE(runVoidTask(view.controller()->viewModel()->checkExistingProfilesInBackend()));
    ASSERT_TRUE(queuedLinks().isEmpty());

    // The very same file again: both of its rows are known as researched, so 0 of 2 are added and
    // the line gives that as the reason.
    ASSERT_NO_FATAL_FAILURE(importThroughDialog(file, 1));
    EXPECT_EQ(summary->message().toStdString(), "No one new was added: all 2 people in the file were researched already.");
    EXPECT_TRUE(queuedLinks().isEmpty());
}

// An import while the settings folder cannot be written: the people are queued, the screen says
// they could not be saved and what to do, and the next import once the folder can be written
// saves them all and takes that back.
TEST_F(CSVUploadViewTest, AnImportTheSettingsFolderCannotHoldSaysThePeopleCouldNotBeSavedUntilTheyAre)
{
    // Lets saves left from the sign-up finish first, so the settings file is settled before its
    // folder is locked.
    ResearchQueueStore::waitUntilSaved();
    const QString settingsFile = Defaults::openSettings()->fileName();
    // The queue as the settings file on disk holds it, read from a copy: settings objects of one
    // file share what the process holds of it, saved or not.
    const auto onDisk = [&settingsFile] {
        QTemporaryDir copyFolder;
        const QString copy = copyFolder.filePath(QStringLiteral("copy.conf"));
        // A copy that fails reads as empty bytes, which hold no link.
        if (!QFile::copy(settingsFile, copy))
            return QByteArray();
        const QSettings settings(copy, QSettings::IniFormat);
        const QByteArray stored = settings.value(ResearchQueueStore::shared().userKey(ResearchQueueStore::investorsKey)).toByteArray();
        return StoredListText::unpack(stored).value_or(QByteArray());
    };
    CSVUploadView &view = showScreen();
    auto *alert = view.findChild<NoticeStrip *>(QStringLiteral("csvErrorAlert"));
    // Locking the folder is enough to stop a save, because QSettings writes an INI file through a
    // lock file and a temporary file beside it. The existing file can still be read and copied.
    ReadOnlyFolder readOnly(QFileInfo(settingsFile).absolutePath());
    // If the folder stayed writable the save would go through, and the rest of the test would have
    // nothing to show.
    ASSERT_TRUE(readOnly.made());

    ASSERT_NO_FATAL_FAILURE(importThroughDialog(
        writeCsv(QStringLiteral("links.csv"), "Name,URL\r\nAda,https://www.linkedin.com/in/unsaved-ada\r\nBo,https://www.linkedin.com/in/unsaved-bo\r\n"), 1));
    // The import's own line appears first; the failed save is reported after it, in the other
    // strip, so it needs its own wait.
    ASSERT_TRUE(waitFor([&] { return shown("csvErrorAlert"); }));
    const std::string said = alert->message().toStdString();
    EXPECT_THAT(said, testing::HasSubstr("could not save your research queue"));
    EXPECT_THAT(said, testing::HasSubstr(QFileInfo(settingsFile).absolutePath().toStdString() + " cannot be written"));
    EXPECT_THAT(said, testing::HasSubstr("Fix the folder's permissions"));
    // The failed save costs nobody their place: both people are in the queue in memory, while the
    // file on disk does not have them.
    EXPECT_EQ(queuedLinks(), (QStringList{QStringLiteral("https://www.linkedin.com/in/unsaved-ada"), QStringLiteral("https://www.linkedin.com/in/unsaved-bo")}));
    EXPECT_FALSE(onDisk().contains("unsaved-ada"));

    readOnly.writable();
    // Brings only one new person, but a save writes the whole queue, so the two from before reach
    // the disk with it: 2 + 1 = 3.
    ASSERT_NO_FATAL_FAILURE(importThroughDialog(writeCsv(QStringLiteral("more.csv"), "Name,URL\r\nCy,https://www.linkedin.com/in/saved-cy\r\n"), 1));
    ASSERT_TRUE(waitFor([&] { return !shown("csvErrorAlert"); }));
    // The alert goes with the first save that reaches the disk, which may be of another setting.
    ResearchQueueStore::waitUntilSaved();
    const QByteArray stored = onDisk();
    EXPECT_TRUE(stored.contains("unsaved-ada") && stored.contains("unsaved-bo") && stored.contains("saved-cy"));
}

// A drop on the upload area goes through the import's intake: a local file is read whatever
// its name, and a file that is not text is refused in words.
TEST_F(CSVUploadViewTest, ADropGoesThroughTheIntake)
{
    CSVUploadView &view = showScreen();
    auto *area = view.findChild<QWidget *>(QStringLiteral("uploadInterface"));
    // Sends the enter event and then the drop, the order in which a real drag arrives. sendEvent()
    // returns only once the event is handled, so the local mime data lives long enough for both.
    const auto drop = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at = QRectF(area->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &dropped);
    };
    // The length of 10 is given because the bytes contain zeros, and without it the array would
    // end at the first. The name ends in .csv, so the refusal can only come from the content.
    drop({writeCsv(QStringLiteral("picture.csv"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10))});
    ASSERT_TRUE(waitFor([&] { return shown("csvErrorAlert"); }));
    EXPECT_EQ(view.controller()->viewModel()->errorMessage(), QStringLiteral("The file “picture.csv” isn’t a text file and can’t be imported."));
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("csvErrorDismissButton")), Qt::LeftButton);

    // The opposite case: an ending other than .csv, but plain text inside, which is accepted.
    const QUrl exported = writeCsv(QStringLiteral("export.txt"), "Profile\nhttps://linkedin.com/in/ada\n");
    // The web address comes first and is passed over for the local file behind it, without an
    // error being raised for it.
    drop({QUrl(QStringLiteral("https://example.com/links.csv")), exported});
    ASSERT_TRUE(waitFor([&] { return view.controller()->viewModel()->showColumnSelectorPopup(); }));
    EXPECT_EQ(view.controller()->viewModel()->pendingFileURL(), exported);
    EXPECT_FALSE(shown("csvErrorAlert"));
}

// A file gone by the time it is dropped (or one this account may not read) is refused in the
// app's words with what to do; Qt's own words on the file are in the log.
TEST_F(CSVUploadViewTest, ADroppedFileThatCannotBeOpenedSaysWhatToDo)
{
    CSVUploadView &view = showScreen();
    auto *area = view.findChild<QWidget *>(QStringLiteral("uploadInterface"));
    QMimeData data;
    // The file is never written, which to the screen is the same as one deleted during the drag.
    data.setUrls({QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.csv")))});
    const QPointF at = QRectF(area->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &dropped);
    ASSERT_TRUE(waitFor([&] { return shown("csvErrorAlert"); }));
    EXPECT_EQ(view.findChild<NoticeStrip *>(QStringLiteral("csvErrorAlert"))->message().toStdString(),
              "The file “gone.csv” couldn’t be opened: the file could not be read. Check that it is still there and that your account may "
              "open it, then choose it again.");
    EXPECT_TRUE(logMentions(QStringLiteral("gone.csv: No such file or directory")));
}

// Four rows cover what a link's research can look like: row 0 has none, row 1 has a result without
// a usable name, row 2 has a link that must not open, and row 3 has a result that says no.
TEST(CSVInvestorTableTest, CellsShowResearchOrWhatIsMissing)
{
    SupabaseProfile researched;
    // A name of "N/A" counts as missing, so the name cell of row 1 shows the awaiting text while
    // its reason cell shows the real reason.
    researched.name = QStringLiteral("N/A");
    researched.reason = QStringLiteral("Backs lab software");
    researched.contact = true;
    CombinedProfileData awaiting = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("linkedin.com/in/ada")));
    CombinedProfileData partial = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("HTTPS://www.linkedin.com/in/bo")), researched);
    CombinedProfileData unopenable = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("javascript:alert(1)")));
    SupabaseProfile declined;
    declined.name = QStringLiteral("Cy");
    // False is a verdict and shows as "No". That differs from row 0, where no result exists and
    // the cell stays empty.
    declined.contact = false;
    CombinedProfileData refused = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/cy")), declined);

    CSVInvestorTableView table;
    QList<QString> deleted;
    QObject::connect(&table, &CSVInvestorTableView::deleteRequested, [&deleted](const QString &link) { deleted << link; });
    table.setRows({awaiting, partial, unopenable, refused});
    const CSVInvestorTableModel &model = *table.tableModel();
    const auto cell = [&model](int row, int column, int role = Qt::DisplayRole) { return model.data(model.index(row, column), role); };

    EXPECT_EQ(cell(0, CSVInvestorTableModel::LinkColumn).toString(), QStringLiteral("linkedin.com/in/ada"));
    EXPECT_EQ(cell(0, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::LinkAddressRole).toUrl(), QUrl(QStringLiteral("https://linkedin.com/in/ada")));
    for (int column : {CSVInvestorTableModel::NameColumn, CSVInvestorTableModel::ReasonColumn, CSVInvestorTableModel::ShortReasonColumn}) {
        EXPECT_EQ(cell(0, column).toString(), CSVInvestorTableModel::awaitingResearchText);
        EXPECT_TRUE(cell(0, column, CSVInvestorTableModel::MutedRole).toBool());
    }
    EXPECT_EQ(cell(0, CSVInvestorTableModel::ContactColumn).toString(), QString()) << "no verdict before research";

    // An upper-case scheme counts as https too and is not given a second prefix.
    EXPECT_EQ(cell(1, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::LinkAddressRole).toUrl(),
              QUrl(QStringLiteral("HTTPS://www.linkedin.com/in/bo")));
    EXPECT_EQ(cell(1, CSVInvestorTableModel::NameColumn).toString(), CSVInvestorTableModel::awaitingResearchText);
    EXPECT_EQ(cell(1, CSVInvestorTableModel::ReasonColumn).toString(), QStringLiteral("Backs lab software"));
    EXPECT_FALSE(cell(1, CSVInvestorTableModel::ReasonColumn, CSVInvestorTableModel::MutedRole).toBool());
    EXPECT_EQ(cell(1, CSVInvestorTableModel::ContactColumn).toString(), QStringLiteral("Yes"));

    EXPECT_FALSE(cell(2, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::LinkAddressRole).isValid()) << "only http and https open";
    EXPECT_TRUE(cell(2, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::MutedRole).toBool());
    EXPECT_EQ(cell(3, CSVInvestorTableModel::ContactColumn).toString(), QStringLiteral("No"));
    EXPECT_TRUE(cell(3, CSVInvestorTableModel::ContactColumn, CSVInvestorTableModel::MutedRole).toBool());

    // The table needs a size and has to be shown, so that the remove cell has a place on screen to
    // click.
    table.resize(1200, 400);
    table.show();
    const QRect remove = table.visualRect(model.index(1, CSVInvestorTableModel::RemoveColumn));
    // Item views take mouse events on their viewport, and visualRect() gives its position in the
    // viewport's coordinates, so the two fit together.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, remove.center());
    // The signal carries the link exactly as queued, upper-case scheme included, so a receiver can
    // match it to its entry.
    EXPECT_EQ(deleted, QList<QString>{QStringLiteral("HTTPS://www.linkedin.com/in/bo")});
}

// Passing the full list again with one changed row must be reported as a change to that row alone.
// A model reset would make the view drop its selection and current cell each time a result came
// in.
TEST(CSVInvestorTableTest, AResearchResultUpdatesItsRowInPlace)
{
    QList<CombinedProfileData> rows;
    for (int index = 0; index < 10000; ++index)
        rows << CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/investor-%1").arg(index)));
    CSVInvestorTableView table;
    table.resize(1200, 800);
    table.show();
    table.setRows(rows);
    EXPECT_EQ(table.tableModel()->rowCount(), 10000);

    // Both spies start after the first setRows(), so the initial fill is not counted.
    QSignalSpy resets(table.tableModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(table.tableModel(), &QAbstractItemModel::dataChanged);
    SupabaseProfile result;
    result.name = QStringLiteral("Investor 42");
    // Only this one of the 10,000 rows differs from what the table already holds.
    rows[42].supabaseData = result;
    table.setRows(rows);
    EXPECT_EQ(resets.count(), 0);
    // An ASSERT and not an EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).value<QModelIndex>().row(), 42);
}

} // namespace
