/*
 * Checks the third step: reviewing investors, editing their messages, and sending connection
 * requests to the approved ones. Decisions made in the review stack, or directly on the dashboard,
 * are kept by the dashboard; the CRM table reads the approved investors from there and hands their
 * links to its services. In the outreach tests those services are replaced by recorders, so no
 * automation starts and the test itself decides when and how a run ends. Rules that need no state,
 * such as the swipe limits, the choice of screen and the score colours, are called as static
 * functions.
 */
#include "DashboardFixture.h"
#include "PaintedColumns.h"

#include "features/dashboard/CRMOutreachView.h"
#include "features/dashboard/CRMTableView.h"
#include "features/dashboard/CRMTableViewModel.h"
#include "features/dashboard/InvestorReviewCard.h"
#include "features/dashboard/InvestorReviewCardViewModel.h"
#include "features/dashboard/InvestorReviewStackView.h"
#include "features/dashboard/InvestorReviewStackViewModel.h"
#include "platform/NotificationCenter.h"
#include "services/automation/BoardAutomationRun.h"
#include "support/RunTask.h"
#include "models/Palette.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class StepThreeTest : public DashboardFixture
{
protected:
    // The id is what decisions and saves refer to. Without a link argument the investor cannot be
    // sent a request, and neither message is set, which several tests depend on.
    static Investor reviewed(const QString &supabaseId, const QString &name, const QString &link = {})
    {
        Investor::Values values;
        values.supabaseId = supabaseId;
        values.name = name;
        values.headline = QStringLiteral("Partner");
        values.linkedInUrl = link;
        return Investor(values);
    }

    // A dashboard in step three reviewing these investors.
    std::unique_ptr<DashboardViewModel> reviewing(const QList<Investor> &investors, bool signedIn = true)
    {
        // The order matters: the completed profiles must be in place before the move to step
        // three, and the review starts after that move has finished. EXPECT is used because ASSERT
        // cannot return from a function that has a result.
        auto dashboard = makeDashboard(signedIn);
        dashboard->setStep2CompletedProfiles(investors);
        EXPECT_TRUE(runVoidTask(dashboard->moveToStep3()));
        dashboard->startInvestorReview();
        return dashboard;
    }

    // One requested run. Keeping its completion leaves the run open until the test calls it with a
    // result.
    struct RecordedStart
    {
        QStringList links;
        AutomationCompletion completion;
    };

    CRMTableViewModel::Services recordingServices()
    {
        CRMTableViewModel::Services services;
        // The lambdas write into the fixture through this, so a table made with these services
        // must not be used after the test has ended.
        services.runConnectionRequests = [this](const QStringList &links, AutomationCompletion completion) {
            starts.append({links, std::move(completion)});
        };
        services.logEvent = [this](const QString &name, const QVariantMap &parameters) { events.append({name, parameters}); };
        return services;
    }

    // Collects the runs of every table made in the same test, in the order they were asked for.
    QList<RecordedStart> starts;
    QList<std::pair<QString, QVariantMap>> events;
};

TEST_F(StepThreeTest, SwipesPastOneHundredFiftyPointsDecide)
{
    using Swipe = InvestorReviewStackViewModel::Swipe;
    // The limit itself still springs back: 150 decides nothing, 151 does. The sign gives the
    // direction, positive to approve and negative to reject.
    EXPECT_EQ(InvestorReviewStackViewModel::swipeFor(150), Swipe::springBack);
    EXPECT_EQ(InvestorReviewStackViewModel::swipeFor(-150), Swipe::springBack);
    EXPECT_EQ(InvestorReviewStackViewModel::swipeFor(151), Swipe::approve);
    EXPECT_EQ(InvestorReviewStackViewModel::swipeFor(-151), Swipe::reject);
}

TEST_F(StepThreeTest, ADecisionBelongsToItsCardAndTheReviewEndsAfterTheLastOne)
{
    auto dashboard = reviewing({reviewed(QStringLiteral("a"), QStringLiteral("Ada")), reviewed(QStringLiteral("b"), QStringLiteral("Bo")),
                                reviewed(QStringLiteral("c"), QStringLiteral("Cy"))});
    InvestorReviewStackViewModel stack(dashboard.get());
    ASSERT_EQ(stack.currentInvestor()->supabaseId(), QStringLiteral("a"));

    // The caller names the card it acts on, and a decision counts only while that card is the
    // current one. Without the id, a double click on Ada would also approve Bo.
    EXPECT_TRUE(stack.approve(QStringLiteral("a")));
    // A second click on the gone card decides nothing for the next investor.
    EXPECT_FALSE(stack.approve(QStringLiteral("a")));
    EXPECT_EQ(dashboard->approvedInvestors(), QStringList{QStringLiteral("a")});
    // A drag past the limit both reports and carries out the decision: Bo is rejected and Cy
    // becomes current. The drag of exactly 150 leaves Cy in place.
    EXPECT_EQ(stack.dragEnded(QStringLiteral("b"), -151), InvestorReviewStackViewModel::Swipe::reject);
    EXPECT_EQ(stack.dragEnded(QStringLiteral("c"), 150), InvestorReviewStackViewModel::Swipe::springBack);
    EXPECT_EQ(stack.currentInvestor()->supabaseId(), QStringLiteral("c"));

    EXPECT_TRUE(stack.reject(QStringLiteral("c")));
    // The completion content shows as soon as the last card is decided, but the dashboard's review
    // stays active for a short delay, so the two are checked apart.
    EXPECT_EQ(stack.content(), InvestorReviewStackViewModel::Content::completion);
    EXPECT_TRUE(dashboard->isInvestorReviewActive());
    // 0.1 s shortened a thousand times.
    ASSERT_TRUE(waitFor([&] { return !dashboard->isInvestorReviewActive(); }));
    // With the review over, everything reviewed and no requests going on, the container moves on
    // to the table.
    EXPECT_EQ(CRMOutreachView::screenFor(false, true, dashboard->allInvestorsReviewed(), false), CRMOutreachView::Screen::table);
}

TEST_F(StepThreeTest, ContainerChoosesItsScreen)
{
    using Screen = CRMOutreachView::Screen;
    // The third argument tells whether all investors are reviewed and the fourth whether requests
    // are going on. While the first is true, the second picks between the review and the empty
    // screen, and requests going on do not push the review aside. Once the first is false,
    // requests going on come before the table and the review.
    EXPECT_EQ(CRMOutreachView::screenFor(true, false, false, false), Screen::empty);
    EXPECT_EQ(CRMOutreachView::screenFor(true, true, true, true), Screen::review);
    EXPECT_EQ(CRMOutreachView::screenFor(false, true, true, true), Screen::sending);
    EXPECT_EQ(CRMOutreachView::screenFor(false, true, true, false), Screen::table);
    // Requests going on show on a step three shown again, before anything is reviewed there.
    EXPECT_EQ(CRMOutreachView::screenFor(false, true, false, true), Screen::sending);
    EXPECT_EQ(CRMOutreachView::screenFor(false, false, false, true), Screen::sending);
    EXPECT_EQ(CRMOutreachView::screenFor(false, true, false, false), Screen::review);
}

TEST_F(StepThreeTest, ReasonsPhotoAddressesAndScoreColours)
{
    const QChar bullet(0x2022);
    // The text is split at the bullets, the parts are trimmed and blank ones dropped, so the third
    // bullet yields nothing. Text without a bullet stays one reason, line break included.
    EXPECT_EQ(InvestorReviewCardViewModel::reasons(bullet + QStringLiteral(" Energy ") + bullet + QStringLiteral(" Farms\n") + bullet + QStringLiteral("  \n")),
              (QStringList{QStringLiteral("Energy"), QStringLiteral("Farms")}));
    EXPECT_EQ(InvestorReviewCardViewModel::reasons(QStringLiteral("One\nline")), QStringList{QStringLiteral("One\nline")});
    // A lone question mark counts as no reason, the same as a missing text.
    EXPECT_TRUE(InvestorReviewCardViewModel::reasons(QStringLiteral("?")).isEmpty());
    EXPECT_TRUE(InvestorReviewCardViewModel::reasons(QString()).isEmpty());

    const QUrl base(QStringLiteral("http://127.0.0.1:5000"));
    struct PhotoCase
    {
        std::optional<QString> reference;
        std::optional<QString> address;
    };
    // A full address is kept. A path with a leading slash is put behind the base address and its
    // public storage path, and a bare file name stays as it is. A missing or empty reference gives
    // no address at all.
    for (const PhotoCase &photo : {PhotoCase{std::nullopt, std::nullopt}, PhotoCase{QString(), std::nullopt},
                                   PhotoCase{QStringLiteral("https://cdn.example/p.png"), QStringLiteral("https://cdn.example/p.png")},
                                   PhotoCase{QStringLiteral("/photos/ada.png"), QStringLiteral("http://127.0.0.1:5000/storage/v1/object/public/photos/ada.png")},
                                   PhotoCase{QStringLiteral("ada.png"), QStringLiteral("ada.png")}}) {
        const std::optional<QUrl> url = InvestorReviewCardViewModel::profileImageURL(photo.reference, base);
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, photo.address);
    }

    // The share is cut to a whole percent, so 0.657 gives 65 and not 66. Above one it is held at
    // 100, and a negative share gives no ring value.
    EXPECT_EQ(InvestorReviewCardViewModel::ringPercent(0.657), 65);
    EXPECT_EQ(InvestorReviewCardViewModel::ringPercent(1.2), 100);
    EXPECT_FALSE(InvestorReviewCardViewModel::ringPercent(-0.1));
    // These are samples from the colour scale. A value of 101 lies beyond a percentage and gets
    // red, not the green of a high score.
    EXPECT_EQ(InvestorReviewCardViewModel::scoreColor(65), QColor::fromRgbF(0.3f, 0.8f, 0.4f));
    EXPECT_EQ(InvestorReviewCardViewModel::scoreColor(80), Palette::systemGreen());
    EXPECT_EQ(InvestorReviewCardViewModel::scoreColor(101), Palette::systemRed());
    EXPECT_EQ(InvestorReviewCardViewModel::scoreColor(20), Palette::systemOrange());

    EXPECT_EQ(InvestorReviewCardViewModel::subtitle(reviewed(QStringLiteral("a"), QStringLiteral("Ada"))), QStringLiteral("Partner"));
    // With its headline cleared the investor falls back to the general word "Investor".
    Investor bare = reviewed(QStringLiteral("a"), QStringLiteral("Ada"));
    bare.headline.clear();
    EXPECT_EQ(InvestorReviewCardViewModel::subtitle(bare), QStringLiteral("Investor"));
}

TEST_F(StepThreeTest, ASaveWritesTheColumnOfTheTabWhereEditingBegan)
{
    // The stored row and the investor built below start with the same two messages, and the
    // investor carries the row's id, by which the save finds it.
    const QString id = addProfileReturningId(QStringLiteral("linkedin.com/in/ada"), {{QStringLiteral("linkedin_connection_request"), QStringLiteral("Hi")},
                                                                                    {QStringLiteral("linkedin_coldoutreach"), QStringLiteral("Cold")}});
    Investor ada = reviewed(id, QStringLiteral("Ada"));
    ada.linkedinConnectionMessage = QStringLiteral("Hi");
    ada.linkedinColdMessage = QStringLiteral("Cold");
    InvestorReviewCardViewModel card(ada, workflowContext());
    EXPECT_EQ(card.selectedTab(), InvestorReviewCardViewModel::coldOutreachTab);

    // Editing starts on the connection request and the tab is changed before saving. The save has
    // to remember where editing began: if it went by the selected tab, "Hello Ada" would replace
    // "Cold".
    card.selectTab(InvestorReviewCardViewModel::connectionRequestTab);
    card.toggleEditOrSave();
    EXPECT_EQ(card.editableMessage(), QStringLiteral("Hi"));
    card.setEditableMessage(QStringLiteral("Hello Ada"));
    card.selectTab(InvestorReviewCardViewModel::coldOutreachTab);
    EXPECT_TRUE(card.isEditingMessage());
    // The expected value is an optional holding true, so a task that ends without a result does
    // not pass as a success.
    ASSERT_EQ(runTask(card.saveMessage()), std::optional<bool>(true));
    EXPECT_FALSE(card.isEditingMessage());
    EXPECT_EQ(card.message(InvestorReviewCardViewModel::connectionRequestTab), QStringLiteral("Hello Ada"));
    EXPECT_EQ(card.message(InvestorReviewCardViewModel::coldOutreachTab), QStringLiteral("Cold"));
    // Reads the row back from the database, because the card's own messages could be right while
    // the wrong column was written.
    const QJsonObject row = rowsOf(QStringLiteral("linkedin_profiles"), QStringLiteral("linkedin_connection_request, linkedin_coldoutreach"))[0].toObject();
    EXPECT_EQ(row.value(QStringLiteral("linkedin_connection_request")).toString(), QStringLiteral("Hello Ada"));
    EXPECT_EQ(row.value(QStringLiteral("linkedin_coldoutreach")).toString(), QStringLiteral("Cold"));

    // Without a signed-in user the save reports false and the editor stays open, so the typed text
    // is still there for another try.
    InvestorReviewCardViewModel signedOut(ada, workflowContext(false));
    signedOut.toggleEditOrSave();
    EXPECT_EQ(runTask(signedOut.saveMessage()), std::optional<bool>(false));
    EXPECT_TRUE(signedOut.isEditingMessage());
}

TEST_F(StepThreeTest, ContactedStatusesAndApprovedRows)
{
    // Letter case does not matter, but the status has to be one of the known words: "message sent"
    // and "connection accepted" do not count as contacted, nor does an empty status.
    for (const QString &status : {QStringLiteral("Connection Request Sent"), QStringLiteral("contacted"), QStringLiteral("REPLIED")})
        EXPECT_TRUE(CRMTableViewModel::isContacted(status)) << status.toStdString();
    for (const QString &status : {QStringLiteral("connection accepted"), QStringLiteral("message sent"), QString()})
        EXPECT_FALSE(CRMTableViewModel::isContacted(status)) << status.toStdString();

    // The approved ids hold this one in capitals while the investor has it in small letters; they
    // must still match. The result follows the review order, Bo before Ada, and not the order of
    // approval. The unknown "ghost" adds nothing, and Cy, who was not approved, is left out.
    const QString upper = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const QList<Investor> review = {reviewed(QStringLiteral("b"), QStringLiteral("Bo")), reviewed(upper.toLower(), QStringLiteral("Ada")),
                                    reviewed(QStringLiteral("c"), QStringLiteral("Cy"))};
    const QList<Investor> approved = CRMTableViewModel::approvedInvestors(review, {upper, QStringLiteral("b"), QStringLiteral("ghost")});
    ASSERT_EQ(approved.size(), 2);
    EXPECT_EQ(approved[0].name, QStringLiteral("Bo"));
    EXPECT_EQ(approved[1].name, QStringLiteral("Ada"));
}

TEST_F(StepThreeTest, OutreachSendsEachLinkOnceAndNeverTwiceAtATime)
{
    // Ada appears twice under two spellings of one link, and one investor has no link. Four
    // approvals therefore give two links, and the first spelling is passed on as it was written.
    auto dashboard = reviewing({reviewed(QStringLiteral("a"), QStringLiteral("Ada"), QStringLiteral("https://www.linkedin.com/in/ada/")),
                                reviewed(QStringLiteral("b"), QStringLiteral("Ada again"), QStringLiteral("linkedin.com/in/ADA")),
                                reviewed(QStringLiteral("c"), QStringLiteral("No link"), QString()),
                                reviewed(QStringLiteral("d"), QStringLiteral("Bo"), QStringLiteral("linkedin.com/in/bo"))});
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")})
        dashboard->approveInvestor(id);
    // The table must exist before the notification is posted, since it is what answers it. The run
    // is checked right after the post without a wait, so it has to be recorded before post()
    // returns.
    CRMTableViewModel table(dashboard.get(), recordingServices());

    NotificationCenter::shared().post(QStringLiteral("StartOutreachFromPlayButton"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].links, (QStringList{QStringLiteral("https://www.linkedin.com/in/ada/"), QStringLiteral("linkedin.com/in/bo")}));
    EXPECT_TRUE(dashboard->isLoadingOutreach());
    EXPECT_TRUE(dashboard->hasStartedOutreach());
    // The first run has not been completed, so a second start is refused and nothing new is
    // recorded.
    EXPECT_FALSE(table.startOutreachCampaign());
    EXPECT_EQ(starts.size(), 1);

    // Each launch failure the bridge reports reads as what happened and what to do.
    const struct
    {
        const char *what;
        // The raw result handed to the run's completion; the text below it is what the table must
        // show for it.
        AutomationResult failure;
        QString words;
    } failures[] = {
        {"the script is missing", AutomationResult::failure(QStringLiteral("Could not find connection request script")),
         QStringLiteral("Outreach could not start: a part of Dorizozo is missing on this computer. Quit Dorizozo, open it again and start "
                        "it once more; if this comes back, install Dorizozo again.")},
        {"the set-up failed", AutomationResult::failure(QStringLiteral("Python environment setup failed")),
         QStringLiteral("Outreach could not start: the automation tools could not be set up on this computer. Install Python 3.11 and its "
                        "venv module with your system's software installer, check your internet connection, then start it once more.")},
        {"no virtual environment", AutomationResult::failure(QStringLiteral("Virtual environment not initialized")),
         QStringLiteral("Outreach could not start: the automation tools could not be set up on this computer. Install Python 3.11 and its "
                        "venv module with your system's software installer, check your internet connection, then start it once more.")},
        {"signed out", AutomationResult::failure(QStringLiteral("User must be authenticated"), 401),
         QStringLiteral("Outreach could not start: you are signed out. Sign in again, then start it once more.")},
        {"another outreach run holds the account", AutomationResult::failure(BoardAutomationRun::accountBusyMessage),
         QStringLiteral("Outreach could not start: another outreach run is using your LinkedIn account. Stop it on My Investor CRM or wait "
                        "until it ends.")},
        {"the platform's launch error", AutomationResult::failure(QStringLiteral("execve failed: Permission denied")),
         QStringLiteral("Outreach could not start: the automation on this computer failed. Start it once more; if it fails again, "
                        "quit Dorizozo and open it again.")},
    };
    // Every turn ends the run left open by the turn before and then starts a new one for the next.
    // After the six failures there have been seven starts.
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.what);
        starts.last().completion(failure.failure, nullptr);
        // A failure has to take the dashboard out of its loading state; otherwise the restart
        // below would be refused as a second run.
        ASSERT_TRUE(waitFor([&] { return !dashboard->isLoadingOutreach(); }));
        EXPECT_EQ(table.outreachError().toStdString(), failure.words.toStdString());
        const qsizetype started = starts.size();
        // Starting again works straight after a failure and clears the old error, so no outdated
        // words stand beside a run that is going on.
        EXPECT_TRUE(table.startOutreachCampaign());
        EXPECT_EQ(starts.size(), started + 1);
        EXPECT_TRUE(table.outreachError().isEmpty());
    }
}

TEST_F(StepThreeTest, NoLinkOrNoUserStartsNothing)
{
    // Approved but without a link, so there is nobody to send to. The refusal must also leave both
    // outreach flags untouched, or the dashboard would report a run that does not exist.
    auto dashboard = reviewing({reviewed(QStringLiteral("c"), QStringLiteral("No link"), QString())});
    dashboard->approveInvestor(QStringLiteral("c"));
    CRMTableViewModel table(dashboard.get(), recordingServices());
    EXPECT_FALSE(table.startOutreachCampaign());
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_FALSE(dashboard->isLoadingOutreach());
    EXPECT_FALSE(dashboard->hasStartedOutreach());

    // This investor does have a link, which leaves the missing user as the reason for the refusal.
    auto signedOut = reviewing({reviewed(QStringLiteral("d"), QStringLiteral("Bo"), QStringLiteral("linkedin.com/in/bo"))}, false);
    signedOut->approveInvestor(QStringLiteral("d"));
    CRMTableViewModel signedOutTable(signedOut.get(), recordingServices());
    EXPECT_FALSE(signedOutTable.startOutreachCampaign());
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_FALSE(signedOut->isLoadingOutreach());
    EXPECT_FALSE(signedOut->hasStartedOutreach());

    // Closing a detail goes to the event recorder with the investor's id and needs no outreach
    // run.
    table.closeInvestorDetail(reviewed(QStringLiteral("c"), QStringLiteral("No link")));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].first, QStringLiteral("investor_detail_closed"));
    EXPECT_EQ(events[0].second.value(QStringLiteral("investor_id")).toString(), QStringLiteral("c"));
}

// The CRM table is wider than a common panel: header and rows shrink alike, so each title stands
// over its column of cells at any width.
TEST_F(StepThreeTest, EachCRMTitleStandsOverItsCells)
{
    Investor::Values values;
    values.supabaseId = QStringLiteral("a");
    values.name = QStringLiteral("Ada Lane");
    values.headline = QStringLiteral("Partner at Green Seed");
    values.location = QStringLiteral("Lisbon");
    values.shortReason = QStringLiteral("Backs storage.");
    values.linkedInUrl = QStringLiteral("linkedin.com/in/ada");
    // A record without a name is named by its link, as the review card names it.
    auto dashboard = reviewing({Investor(values), reviewed(QStringLiteral("b"), QStringLiteral("Bo Tan")),
                                reviewed(QStringLiteral("c"), QString(), QStringLiteral("https://www.linkedin.com/in/cy-doe"))});
    ASSERT_EQ(dashboard->investorsForReview().size(), 3);
    {
        // The stack lives in its own block, so it is gone before the tables are built on the same
        // dashboard.
        InvestorReviewStackView stack(dashboard.get());
        stack.resize(1200, 700);
        stack.show();
        ASSERT_TRUE(waitFor([&] { return stack.card() != nullptr; }));
        for (const char *id : {"a", "b"}) {
            // The card is looked up again in each round because a decision brings up another one.
            // Waiting for the id in the approved list keeps the second click from coming before
            // the first has been counted.
            QTest::mouseClick(stack.card()->findChild<QPushButton *>(QStringLiteral("reviewApprove")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return dashboard->approvedInvestors().contains(QString::fromLatin1(id)); }));
        }
        // The name shown is made from the last part of the link: "cy-doe" becomes "Cy Doe". The
        // card is tested for null first, since there may be none between two investors.
        ASSERT_TRUE(waitFor([&] { return stack.card() && stack.card()->findChild<QLabel *>(QStringLiteral("reviewName"))->text() == QStringLiteral("Cy Doe"); }));
    }
    dashboard->approveInvestor(QStringLiteral("c"));
    for (const int width : {1400, 1240, 1100}) {
        SCOPED_TRACE(width);
        CRMTableView view(dashboard.get());
        view.resize(width, 420);
        view.show();
        // Until the rows are the current content there are no cells to measure.
        ASSERT_TRUE(waitFor([&] { return view.currentContent()->objectName() == QStringLiteral("crmRows"); }));
        const PaintedColumns table(&view);
        // Names with a link are expected 22 further in, 16 for the mark and 6 beside it. Bo has no
        // link, so his name starts right under the title.
        const double markWidth = 16 + 6;
        table.expectLeading(QStringLiteral("Contact Status"), QStringLiteral("Not Contacted"), 8 + 8);
        table.expectLeading(QStringLiteral("Name"), QStringLiteral("Ada Lane"), markWidth);
        table.expectLeading(QStringLiteral("Name"), QStringLiteral("Bo Tan"));
        table.expectLeading(QStringLiteral("Name"), QStringLiteral("Cy Doe"), markWidth);
        table.expectLeading(QStringLiteral("Headline"), QStringLiteral("Partner at"));
        table.expectLeading(QStringLiteral("Location"), QStringLiteral("Lisbon"));
        table.expectLeading(QStringLiteral("Investor Fit"), QStringLiteral("No score"));
        table.expectLeading(QStringLiteral("Reason to Contact"), QStringLiteral("Backs storage."));
    }
}

// A tab without a message says how to write one; the pencil opens an empty editor, not that hint.
TEST_F(StepThreeTest, AMissingMessageSaysHowToWriteOne)
{
    // reviewed() sets no message, so the card opens on a tab that has nothing to show but the
    // hint.
    auto dashboard = reviewing({reviewed(QStringLiteral("a"), QStringLiteral("Ada"))});
    InvestorReviewStackView stack(dashboard.get());
    stack.resize(1200, 700);
    stack.show();
    ASSERT_TRUE(waitFor([&] { return stack.card() != nullptr; }));
    auto *message = stack.card()->findChild<QLabel *>(QStringLiteral("reviewMessage"));
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(waitFor([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(), InvestorReviewCard::noMessageText());

    // The editor must open empty. If it took over the label's text, saving would store the hint as
    // the investor's message.
    QTest::mouseClick(stack.card()->findChild<QPushButton *>(QStringLiteral("reviewEditMessage")), Qt::LeftButton);
    auto *editor = stack.card()->findChild<QPlainTextEdit *>(QStringLiteral("reviewMessageEditor"));
    ASSERT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
}

// What step three has left to review is the founder's, not the screen's: a workflow made later
// (after a sign-out and sign-in, or a restart) opens on step three with the investors not decided
// yet beside the approved ones not contacted yet, and without the rejected ones.
TEST_F(StepThreeTest, WhatIsLeftToReviewComesBackOnTheNextWorkflow)
{
    // Real profile rows are needed here, because the decisions are written to them by id. The ids
    // keep the order of the names: 0 is Ada, 1 is Bo, 2 is Cy.
    QList<Investor> researched;
    QStringList ids;
    for (const QString &name : {QStringLiteral("Ada"), QStringLiteral("Bo"), QStringLiteral("Cy")}) {
        const QString link = QStringLiteral("https://www.linkedin.com/in/") + name.toLower();
        ids.append(addProfileReturningId(link, {{QStringLiteral("name"), name}, {QStringLiteral("reason"), QStringLiteral("Backs energy.")}}));
        researched.append(reviewed(ids.last(), name, link));
    }
    {
        // The first dashboard is destroyed at the end of this block, so what the next one shows
        // has to come from storage and not from memory.
        auto first = reviewing(researched);
        ASSERT_EQ(first->investorsForReview().size(), 3);
        first->approveInvestor(ids[0]);
        first->rejectInvestor(ids[1]);
        // The decisions are stored in the background, so they are awaited before the dashboard
        // goes away; otherwise the next one could read the rows too early.
        ASSERT_TRUE(waitFor([&] {
            QHash<QString, QJsonValue> contact;
            for (const QJsonValue &row : rowsOf(QStringLiteral("linkedin_profiles"), QStringLiteral("id, contact")))
                contact.insert(row.toObject().value(QStringLiteral("id")).toString(), row.toObject().value(QStringLiteral("contact")));
            // Compared as JSON values and not with toBool(), which would turn a null into false
            // and take an undecided investor for a rejected one.
            return contact.value(ids[0]) == QJsonValue(true) && contact.value(ids[1]) == QJsonValue(false);
        })) << "the decisions are stored";
    }

    auto next = makeDashboard();
    // Ada is approved but not contacted and Cy is undecided, so both come back; Bo was rejected
    // and stays away.
    ASSERT_TRUE(waitFor([&] { return next->investorsForReview().size() == 2; })) << next->investorsForReview().size();
    // Steps are counted from zero, so 2 is step three.
    EXPECT_EQ(next->currentStep(), 2);
    QStringList names;
    for (const Investor &investor : next->investorsForReview())
        names.append(investor.name);
    EXPECT_EQ(names, QStringList({QStringLiteral("Ada"), QStringLiteral("Cy")})) << names.join(' ').toStdString();
}
