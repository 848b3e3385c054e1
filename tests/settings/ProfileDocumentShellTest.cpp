// The founder's profile and sequence as one copy for the session, through the main window's
// shell: the campaign screen and the settings window edit the same text and neither's save
// writes back the other's old copy; edits outlive the screen they were typed on; a save merges
// what was saved elsewhere meanwhile and asks about a part changed on both sides; a load that
// lands after typing keeps the typing, and so does the onboarding's write landing while the
// settings have typing; signing out with unsaved edits asks first, and leaving while a save
// writes waits for it; Settings' "Close without saving" drops only Settings' typing, block by
// block, putting back what stood before it; a session that ends unasked keeps the account's
// edits for its next sign-in, the sign-in screen naming the account while they are kept; a kept
// file that cannot be read is moved aside and the founder told where.
#include "SettingsTestSupport.h"

#include "EmbeddedBackend.h"
#include "app/LoginView.h"
#include "app/UnsavedEditsPrompt.h"
#include "platform/AppSettings.h"
#include "support/ReadOnlyFolder.h"
#include "platform/DelayScale.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "features/settings/FeedbackViewModel.h"
#include "features/profile/campaign/OutreachCampaignViewModel.h"
#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "services/auth/AuthService.h"
#include "services/profile/ProfileDocument.h"
#include "models/UuidText.h"
#include "support/HoldingProxy.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/TestProfileTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

class ProfileDocumentShellTest : public SettingsShellFixture
{
protected:
    static QLabel *label(QWidget *screen, const char *name) { return screen->findChild<QLabel *>(QString::fromLatin1(name)); }
    static void clickSave(OutreachCampaignView *campaign)
    {
        QTest::mouseClick(campaign->findChild<QPushButton *>(QStringLiteral("saveCampaignSequence")), Qt::LeftButton);
    }
    // The stored step of this order as another device or form would save it.
    static void storeTitleElsewhere(qint64 order, const QString &title)
    {
        ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("outreach_sequences"))
                                .update(QJsonObject{{QStringLiteral("message_title"), title}})
                                .eq(QStringLiteral("user_id"), userId())
                                .eq(QStringLiteral("sequence_order"), order)
                                .execute())
                        .value());
    }
    static void storeCompanyElsewhere(const QString &name)
    {
        ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"))
                                .update(QJsonObject{{QStringLiteral("company_name"), name}})
                                .eq(QStringLiteral("user_id"), userId())
                                .execute())
                        .value());
    }
    static void deleteStepElsewhere(qint64 order)
    {
        ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("outreach_sequences"))
                                .deleteRows()
                                .eq(QStringLiteral("user_id"), userId())
                                .eq(QStringLiteral("sequence_order"), order)
                                .execute())
                        .value());
    }
    static ProfileDocument &sessionDocument() { return SessionServices::currentProfileDocument(); }
    static QString keptFolder() { return AppSettings::shared().dataDirectory() + QStringLiteral("/kept-edits"); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // What the sign-in screen over these services says of kept edits; empty when it says nothing.
    static QString signInNotice(const SessionServices &services)
    {
        const SessionServicesScope scope(services);
        LoginView signIn;
        signIn.resize(1200, 800);
        signIn.show();
        auto *notice = signIn.findChild<QWidget *>(QStringLiteral("keptEditsNotice"));
        return notice && notice->isVisible() ? notice->findChild<QLabel *>(QStringLiteral("noticeMessage"))->text() : QString();
    }

    static QList<MessageBlock> storedBlocks(qint64 order)
    {
        for (const QJsonValue &row : stepRows()) {
            if (row[QStringLiteral("sequence_order")].toInteger() == order)
                return decodeMessageBlocks(row[QStringLiteral("message_blocks")].toString());
        }
        return {};
    }
    // The title field of the screen's step at this place, or the type field of one of its
    // message blocks (a block below 0: the title), its blocks opened as the founder opens them.
    static QLineEdit *stepField(QWidget *screen, int step, int block)
    {
        QList<QWidget *> cards = screen->findChildren<QWidget *>(QStringLiteral("sequenceStepCard"));
        std::stable_sort(cards.begin(), cards.end(),
                         [screen](const QWidget *a, const QWidget *b) { return a->mapTo(screen, QPoint()).y() < b->mapTo(screen, QPoint()).y(); });
        if (step >= cards.size())
            return nullptr;
        QWidget *card = cards.at(step);
        if (block < 0)
            return card->findChild<QLineEdit *>(QStringLiteral("stepTitle"));
        if (!card->findChild<QWidget *>(QStringLiteral("messageBlockBuilder"))->isVisible()) {
            QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("stepCollapseArrow")), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        const QList<QLineEdit *> types = stepFields(card, QStringLiteral("blockType"));
        return block < types.size() ? types.at(block) : nullptr;
    }
    static QCoro::Task<> settleInto(QWidget *parent, QString action, std::optional<bool> *settled)
    {
        *settled = co_await UnsavedEditsPrompt::settle(parent, std::move(action));
    }
    static QCoro::Task<> settleKeptInto(QWidget *parent, std::optional<bool> *settled)
    {
        *settled = co_await UnsavedEditsPrompt::settleKeptEdits(parent, QStringLiteral("Quit"));
    }
    // Return as the founder presses it on a question just opened: on the button the focus starts on.
    static void pressReturn(QMessageBox *box)
    {
        QWidget *focused = box->focusWidget();
        ASSERT_NE(focused, nullptr) << "the focus starts on none of the buttons";
        QTest::keyClick(focused, Qt::Key_Return);
    }
    template<typename Box = QMessageBox>
    Box *waitForBox(const char *name)
    {
        Box *box = nullptr;
        waitFor([&] { return (box = shell->findChild<Box *>(QString::fromLatin1(name))) != nullptr && box->isVisible(); });
        return box;
    }
    // Closes the settings with the backend stopped, so that their save fails, then "Close without
    // saving"; the backend runs again after. False when the alert or the close did not come.
    bool closeSettingsWithoutSaving(ProfileView *settings)
    {
        stopBackend();
        closeSettings(settings);
        QMessageBox *alert = waitForBox("settingsErrorAlert");
        if (alert)
            QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("closeWithoutSavingButton")), Qt::LeftButton);
        const bool closed = alert && waitUntilClosed();
        startBackend();
        return closed;
    }
};

// Typed on the campaign screen, then in the settings window opened over it (a field and a step),
// closed there, saved on the campaign: every change is stored, none written back from an old copy.
TEST_F(ProfileDocumentShellTest, TheCampaignAndTheSettingsEditOneCopyAndNeitherSaveUndoesTheOther)
{
    showShell();
    OutreachCampaignView *campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    retype(stepTitles(campaign).at(0), QStringLiteral("Warm opener"));

    ProfileView *settings = openFromSidebar();
    ASSERT_NE(settings, nullptr);
    QWidget *page = openPage(settings, QStringLiteral("Profile"));
    retype(fieldNamed(page, QStringLiteral("Company Name")), QStringLiteral("Orbit Farms"));
    backToMenu(settings);
    page = openPage(settings, QStringLiteral("Inbox Settings"));
    ASSERT_TRUE(waitFor([&] { return !store(settings)->isLoading(); }));
    ASSERT_GE(stepTitles(page).size(), 2);
    EXPECT_EQ(stepTitles(page).at(0)->text(), QStringLiteral("Warm opener")) << "the campaign's typing shows in the settings";
    retype(stepTitles(page).at(1), QStringLiteral("Second touch"));
    closeSettings(settings);
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(stored("company_name"), QStringLiteral("Orbit Farms"));
    EXPECT_EQ(storedTitle(0), QStringLiteral("Warm opener"));
    EXPECT_EQ(storedTitle(1), QStringLiteral("Second touch"));
    EXPECT_EQ(stepTitles(campaign).at(1)->text(), QStringLiteral("Second touch"));
    EXPECT_FALSE(visible(campaign, "campaignUnsavedMark"));

    clickSave(campaign);
    ASSERT_TRUE(waitFor([&] { return visible(campaign, "campaignSaveConfirmation"); }));
    EXPECT_EQ(label(campaign, "campaignSaveConfirmation")->text(), QStringLiteral("Campaign saved."));
    EXPECT_EQ(stored("company_name"), QStringLiteral("Orbit Farms"));
    EXPECT_EQ(storedTitle(0), QStringLiteral("Warm opener"));
    EXPECT_EQ(storedTitle(1), QStringLiteral("Second touch"));
}

// Typing on the campaign, going elsewhere in the sidebar and back: the typing is there, still
// unsaved and marked so, until Save stores it; the confirmation goes with the next edit.
TEST_F(ProfileDocumentShellTest, EditsLeftOnTheCampaignAreThereAgainUnsavedUntilSaved)
{
    showShell();
    OutreachCampaignView *campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    EXPECT_FALSE(visible(campaign, "campaignUnsavedMark"));
    retype(stepTitles(campaign).at(0), QStringLiteral("Warm opener"));
    EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));

    open(QStringLiteral("Investor Database"));
    campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(stepTitles(campaign).at(0)->text(), QStringLiteral("Warm opener"));
    EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
    EXPECT_EQ(storedTitle(0), ProfileDocument::connectionRequestTitle) << "nothing is saved by leaving";

    clickSave(campaign);
    ASSERT_TRUE(waitFor([&] { return visible(campaign, "campaignSaveConfirmation"); }));
    EXPECT_FALSE(visible(campaign, "campaignUnsavedMark"));
    EXPECT_EQ(storedTitle(0), QStringLiteral("Warm opener"));
    retype(stepTitles(campaign).at(0), QStringLiteral("Warmer opener"));
    EXPECT_FALSE(visible(campaign, "campaignSaveConfirmation")) << "the line spoke of a save these edits are not in";
    EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
}

// Saved elsewhere while the campaign was being edited: another step's change is kept as it
// came, and the step changed on both sides is asked about; each answer does what it says.
// The question names the parts changed on both sides as words of its sentence.
TEST(ChangedElsewhereWordsTest, FieldCaptionsReadAsWordsOfTheSentence)
{
    struct Case
    {
        QStringList parts;
        QString listed;
    };
    const Case cases[] = {
        {{QStringLiteral("Company Description")}, QStringLiteral("The company description")},
        {{QStringLiteral("the step “Follow-up”"), QStringLiteral("Company Description")}, QStringLiteral("The step “Follow-up” and the company description")},
        {{QStringLiteral("LinkedIn Profile Link"), QStringLiteral("Additional Context for AI Drafts"), QStringLiteral("Fund Use")},
         QStringLiteral("The LinkedIn profile link, the additional context for AI drafts and the fund use")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChangedElsewhereQuestion::listed(c.parts), c.listed);
}

TEST_F(ProfileDocumentShellTest, ASaveMergesWhatWasSavedElsewhereAndAsksAboutAStepChangedOnBothSides)
{
    struct Case
    {
        const char *label;
        const char *button;
        bool keptMine; // the step changed on both sides is stored as typed here
        bool saved;
    };
    const QList<Case> cases{
        {"keep my changes", "keepMyChangesButton", true, true},
        {"keep the saved version", "keepSavedVersionButton", false, true},
        {"cancel", "changedElsewhereCancelButton", false, false},
    };
    showShell();
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        const QString typed = QStringLiteral("Warm opener %1").arg(++round);
        const QString elsewhere = QStringLiteral("Titled elsewhere %1").arg(round);
        const QString second = QStringLiteral("Second, from elsewhere %1").arg(round);
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        retype(stepTitles(campaign).at(0), typed);
        storeTitleElsewhere(0, elsewhere);
        storeTitleElsewhere(1, second);

        clickSave(campaign);
        QMessageBox *question = waitForBox("changedElsewhereQuestion");
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->text().startsWith(QStringLiteral("The step “%1” was changed and saved elsewhere").arg(typed))) << question->text().toStdString();
        // The app's own look: no clip-art icon, in the middle of its window like the app's sheets.
        EXPECT_EQ(question->icon(), QMessageBox::NoIcon);
        const QPointF middle = QRectF(question->parentWidget()->window()->geometry()).center();
        EXPECT_TRUE(waitFor([&] {
            const QPointF off = QRectF(question->geometry()).center() - middle;
            return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
        }));
        QTest::mouseClick(question->findChild<QPushButton *>(QString::fromLatin1(test.button)), Qt::LeftButton);
        auto *save = campaign->findChild<QPushButton *>(QStringLiteral("saveCampaignSequence"));
        ASSERT_TRUE(waitFor([&] { return !campaign->viewModel()->store()->isLoading() && save->isEnabled(); }));
        EXPECT_EQ(storedTitle(0), test.keptMine ? typed : elsewhere);
        EXPECT_EQ(storedTitle(1), second) << "the other step's change is never written over";
        EXPECT_EQ(visible(campaign, "campaignSaveConfirmation"), test.saved);
        if (test.saved) {
            EXPECT_EQ(stepTitles(campaign).at(0)->text(), test.keptMine ? typed : elsewhere);
            EXPECT_EQ(stepTitles(campaign).at(1)->text(), second);
            EXPECT_FALSE(visible(campaign, "campaignUnsavedMark"));
        } else {
            EXPECT_EQ(stepTitles(campaign).at(0)->text(), typed) << "the edit is kept";
            EXPECT_TRUE(label(campaign, "campaignSaveFailure")->text().startsWith(QStringLiteral("Nothing was saved")));
            EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
        }
        open(QStringLiteral("Investor Database"));
    }
}

// The inbox page reads the sequence again as it shows. Its answer held back until the founder
// has typed into a step, it lands under the typing: the typed title stays and is saved, and the
// other step takes what was stored meanwhile.
TEST_F(ProfileDocumentShellTest, ASequenceLoadLandingAfterTypingKeepsTheTyping)
{
    HoldingProxy proxy(AuthService::shared().embeddedBackend()->port());
    ProfileDocument document(proxy.signedInClient());
    SessionServices services;
    services.profile = &document;
    showShell(services);
    ProfileView *settings = openFromSidebar();
    ASSERT_NE(settings, nullptr);
    QWidget *page = openPage(settings, QStringLiteral("Inbox Settings"));
    ASSERT_TRUE(waitFor([&] { return !store(settings)->isLoading() && stepTitles(page).size() == 2; }));
    backToMenu(settings);

    storeTitleElsewhere(1, QStringLiteral("Stored meanwhile"));
    proxy.holdNextAnswerTo("GET /rest/v1/outreach_sequences");
    page = openPage(settings, QStringLiteral("Inbox Settings"));
    ASSERT_TRUE(waitFor([&] { return proxy.isHolding(); }));
    ASSERT_TRUE(store(settings)->isLoading());
    retype(stepTitles(page).at(0), QStringLiteral("Typed while loading"));
    proxy.release();
    ASSERT_TRUE(waitFor([&] { return !store(settings)->isLoading(); }));
    EXPECT_EQ(stepTitles(page).at(0)->text(), QStringLiteral("Typed while loading"));
    EXPECT_EQ(stepTitles(page).at(1)->text(), QStringLiteral("Stored meanwhile"));
    EXPECT_TRUE(store(settings)->hasUnsavedChanges());

    closeSettings(settings);
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(storedTitle(0), QStringLiteral("Typed while loading"));
    EXPECT_EQ(storedTitle(1), QStringLiteral("Stored meanwhile"));
}

// A field of the settings' Profile page typed into after the onboarding's completion began, and
// the other field the onboarding writes, which the founder leaves alone.
struct TypingCase
{
    const char *testName;
    friend void PrintTo(const TypingCase &c, std::ostream *out) { *out << c.testName; }
    const char *typedCaption;
    const char *typedColumn;
    const char *otherCaption;
    const char *otherColumn;
    const char *otherWritten;
};

class OnboardingWriteWhileTyping : public ProfileDocumentShellTest, public ::testing::WithParamInterface<TypingCase>
{
};

// The onboarding's write lands while the settings window has typing: the typed text stays on the
// page, unsaved, over what the onboarding stored; the untouched field shows what it wrote; closing
// the window saves the typing.
TEST_P(OnboardingWriteWhileTyping, TheTypingStaysOverWhatTheOnboardingWrote)
{
    const TypingCase &c = GetParam();
    const QString typed = QStringLiteral("Typed Meanwhile");
    showShell();
    ProfileView *settings = openFromSidebar();
    ASSERT_NE(settings, nullptr);
    QWidget *page = openPage(settings, QStringLiteral("Profile"));
    ASSERT_NE(fieldNamed(page, QString::fromLatin1(c.typedCaption)), nullptr);

    // The two of the onboarding's fields the settings' page shows here.
    OnboardingViewModel onboarding;
    onboarding.setFirstName(QStringLiteral("Grace"));
    onboarding.setCompanyName(QStringLiteral("Compilers Ltd"));
    // The completion runs up to its write; the founder types while it is on its way.
    QCoro::Task<bool> completion = onboarding.completeOnboarding();
    retype(fieldNamed(page, QString::fromLatin1(c.typedCaption)), typed);
    ASSERT_TRUE(runTask(std::move(completion), std::chrono::seconds(60)).value_or(false)) << onboarding.completionError().toStdString();

    EXPECT_NE(stored(c.typedColumn), typed) << "the onboarding's value is stored";
    EXPECT_EQ(fieldNamed(page, QString::fromLatin1(c.typedCaption))->text(), typed);
    EXPECT_EQ(fieldNamed(page, QString::fromLatin1(c.otherCaption))->text(), QString::fromLatin1(c.otherWritten));
    EXPECT_EQ(stored(c.otherColumn), QString::fromLatin1(c.otherWritten));
    EXPECT_TRUE(store(settings)->hasUnsavedChanges());

    closeSettings(settings);
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(stored(c.typedColumn), typed);
    EXPECT_EQ(stored(c.otherColumn), QString::fromLatin1(c.otherWritten));
}

INSTANTIATE_TEST_SUITE_P(ProfileFields, OnboardingWriteWhileTyping,
                         ::testing::Values(TypingCase{"CompanyName", "Company Name", "company_name", "First Name", "first_name", "Grace"},
                                           TypingCase{"FirstName", "First Name", "first_name", "Company Name", "company_name", "Compilers Ltd"}),
                         [](const ::testing::TestParamInfo<TypingCase> &info) { return std::string(info.param.testName); });

// Signing out with unsaved edits asks instead of the plain confirmation: Cancel keeps the founder
// signed in with the edits, Save stores them and signs out, Discard signs out without writing.
TEST_F(ProfileDocumentShellTest, SigningOutWithUnsavedEditsAsksToSaveOrDiscardThem)
{
    struct Case
    {
        const char *label;
        const char *button;
        bool signedOut;
        bool written;
    };
    const QList<Case> cases{
        {"cancel", "unsavedCancelButton", false, false},
        {"save", "unsavedSaveButton", true, true},
        {"discard", "unsavedDiscardButton", true, false},
    };
    const QString email = AuthService::shared().currentUser()->email;
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        if (!AuthService::shared().isAuthenticated()) {
            ASSERT_TRUE(SessionHelpers::signIn(email));
        }
        HoldingProxy proxy(AuthService::shared().embeddedBackend()->port());
        ProfileDocument document(proxy.signedInClient());
        SessionServices services;
        services.profile = &document;
        showShell(services);
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        const QString typed = QStringLiteral("Warm opener %1").arg(++round);
        retype(stepTitles(campaign).at(0), typed);
        const auto writes = [&proxy] { return proxy.requestsSeen("POST /rest/v1/rpc/save_founder_edits"); };
        const qsizetype writesBefore = writes();
        auto *signOut = shell->findChild<QToolButton *>(QStringLiteral("signOutButton"));
        QTest::mouseClick(signOut, Qt::LeftButton);
        QPointer<QMessageBox> prompt = waitForBox("unsavedEditsPrompt");
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Sign Out"));
        EXPECT_EQ(shell->findChild<QMessageBox *>(QStringLiteral("signOutAlert")), nullptr) << "one question, not two";
        QTest::mouseClick(prompt->findChild<QPushButton *>(QString::fromLatin1(test.button)), Qt::LeftButton);
        if (test.signedOut) {
            ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }));
            EXPECT_FALSE(document.profile().has_value()) << "the old account's copy is gone";
        } else {
            ASSERT_TRUE(waitFor([&] { return prompt.isNull(); }));
            EXPECT_TRUE(AuthService::shared().isAuthenticated());
            EXPECT_EQ(stepTitles(campaign).at(0)->text(), typed);
            EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
            // Asked again, as the sign-out was not carried out.
            QTest::mouseClick(signOut, Qt::LeftButton);
            prompt = waitForBox("unsavedEditsPrompt");
            ASSERT_NE(prompt, nullptr);
            prompt->reject();
            ASSERT_TRUE(waitFor([&] { return prompt.isNull(); }));
        }
        closeShell();
        EXPECT_EQ(writes() > writesBefore, test.written);
        if (test.written) {
            ASSERT_TRUE(SessionHelpers::signIn(email));
            EXPECT_EQ(storedTitle(0), typed);
        }
    }
}

// Return on each question asked over unsaved work presses the answer that keeps the work: Settings'
// failed save keeps the window and its typing, the sign-out saves the campaign's edits or, with
// nothing it can save, stays signed in with the typing, and a part changed elsewhere keeps the
// founder's version.
TEST_F(ProfileDocumentShellTest, ReturnOnEveryQuestionAboutUnsavedWorkKeepsTheWork)
{
    enum class Asked { FailedSettingsSave, SignOutWithEdits, SignOutWithTypingElsewhere, ChangedElsewhere };
    struct Case
    {
        const char *label;
        Asked asked;
        const char *box;
    };
    const QList<Case> cases{
        {"Settings' failed save", Asked::FailedSettingsSave, "settingsErrorAlert"},
        {"the sign-out with campaign edits", Asked::SignOutWithEdits, "unsavedEditsPrompt"},
        {"the sign-out with typing it cannot save", Asked::SignOutWithTypingElsewhere, "unsavedEditsPrompt"},
        {"a part changed elsewhere", Asked::ChangedElsewhere, "changedElsewhereQuestion"},
    };
    const QString email = AuthService::shared().currentUser()->email;
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        if (!AuthService::shared().isAuthenticated()) {
            ASSERT_TRUE(SessionHelpers::signIn(email));
        }
        showShell();
        const QString typed = QStringLiteral("Kept by Return %1").arg(++round);
        FeedbackViewModel feedback;
        QPointer<ProfileView> settings;
        switch (test.asked) {
        case Asked::FailedSettingsSave:
        case Asked::ChangedElsewhere:
            settings = openFromSidebar();
            ASSERT_NE(settings, nullptr);
            retype(fieldNamed(openPage(settings, QStringLiteral("Profile")), QStringLiteral("Company Name")), typed);
            if (test.asked == Asked::FailedSettingsSave)
                stopBackend();
            else
                storeCompanyElsewhere(QStringLiteral("Renamed elsewhere %1").arg(round));
            closeSettings(settings);
            break;
        case Asked::SignOutWithEdits: {
            OutreachCampaignView *campaign = openCampaign();
            ASSERT_NE(campaign, nullptr);
            retype(stepTitles(campaign).at(0), typed);
            QTest::mouseClick(shell->findChild<QToolButton *>(QStringLiteral("signOutButton")), Qt::LeftButton);
            break;
        }
        case Asked::SignOutWithTypingElsewhere:
            feedback.setFeedbackText(typed);
            QTest::mouseClick(shell->findChild<QToolButton *>(QStringLiteral("signOutButton")), Qt::LeftButton);
            break;
        }
        QPointer<QMessageBox> box = waitForBox(test.box);
        ASSERT_NE(box, nullptr);
        ASSERT_NO_FATAL_FAILURE(pressReturn(box));
        ASSERT_TRUE(waitFor([&] { return !box || !box->isVisible(); }));
        switch (test.asked) {
        case Asked::FailedSettingsSave:
            EXPECT_TRUE(settings && settings->isVisible()) << "the window stays open";
            EXPECT_EQ(sessionDocument().profile()->companyName.toStdString(), typed.toStdString());
            EXPECT_TRUE(sessionDocument().hasUnsavedChanges());
            startBackend();
            closeSettings(settings);
            ASSERT_TRUE(waitUntilClosed());
            EXPECT_EQ(stored("company_name").toStdString(), typed.toStdString());
            break;
        case Asked::ChangedElsewhere:
            ASSERT_TRUE(waitUntilClosed());
            EXPECT_EQ(stored("company_name").toStdString(), typed.toStdString());
            break;
        case Asked::SignOutWithEdits:
            ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }));
            ASSERT_TRUE(SessionHelpers::signIn(email));
            EXPECT_EQ(storedTitle(0), typed) << "saved before signing out";
            break;
        case Asked::SignOutWithTypingElsewhere:
            EXPECT_TRUE(AuthService::shared().isAuthenticated());
            EXPECT_EQ(feedback.feedbackText(), typed);
            break;
        }
        closeShell();
    }
}

// Settings' close-save fails; "Close without saving" then drops what Settings typed and nothing
// else: the campaign's unsaved title stays on its screen, marked unsaved, and its Save stores it.
TEST_F(ProfileDocumentShellTest, ClosingSettingsWithoutSavingKeepsTheCampaignsUnsavedTyping)
{
    enum class Failure { NoConnection, RefusedWrite, MergeCancelled };
    struct Case
    {
        const char *label;
        Failure failure;
    };
    const QList<Case> cases{
        {"no connection", Failure::NoConnection},
        {"a refused write", Failure::RefusedWrite},
        {"the merge question answered Cancel", Failure::MergeCancelled},
    };
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        // Without a connection the session's own client fails; the proxy refuses or passes the rest.
        HoldingProxy proxy(AuthService::shared().embeddedBackend()->port());
        std::unique_ptr<ProfileDocument> throughProxy;
        SessionServices services;
        if (test.failure != Failure::NoConnection) {
            throughProxy = std::make_unique<ProfileDocument>(proxy.signedInClient());
            services.profile = throughProxy.get();
        }
        showShell(services);
        ProfileDocument &document = sessionDocument();
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        const QString campaignTitle = QStringLiteral("Campaign typing %1").arg(++round);
        retype(stepTitles(campaign).at(0), campaignTitle);
        const QString storedCompany = stored("company_name");

        ProfileView *settings = openFromSidebar();
        ASSERT_NE(settings, nullptr);
        QWidget *page = openPage(settings, QStringLiteral("Profile"));
        retype(fieldNamed(page, QStringLiteral("Company Name")), QStringLiteral("Settings typing %1").arg(round));
        QString companyAfter = storedCompany;
        switch (test.failure) {
        case Failure::NoConnection:
            stopBackend();
            break;
        case Failure::RefusedWrite:
            proxy.refuse("POST /rest/v1/rpc/save_founder_edits");
            break;
        case Failure::MergeCancelled:
            companyAfter = QStringLiteral("Renamed elsewhere %1").arg(round);
            storeCompanyElsewhere(companyAfter);
            break;
        }
        closeSettings(settings);
        if (test.failure == Failure::MergeCancelled) {
            QMessageBox *question = waitForBox("changedElsewhereQuestion");
            ASSERT_NE(question, nullptr);
            QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("changedElsewhereCancelButton")), Qt::LeftButton);
        }
        QMessageBox *alert = waitForBox("settingsErrorAlert");
        ASSERT_NE(alert, nullptr);
        QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("closeWithoutSavingButton")), Qt::LeftButton);
        ASSERT_TRUE(waitUntilClosed());
        startBackend();
        proxy.refuse({});

        EXPECT_EQ(document.profile()->companyName, storedCompany) << "Settings' typing is dropped";
        EXPECT_EQ(stepTitles(campaign).at(0)->text(), campaignTitle) << "the campaign's typing is not";
        EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
        clickSave(campaign);
        ASSERT_TRUE(waitFor([&] { return visible(campaign, "campaignSaveConfirmation"); }));
        EXPECT_EQ(storedTitle(0), campaignTitle);
        EXPECT_EQ(stored("company_name"), companyAfter);
        closeShell();
    }
}

// One step edited on the campaign and in the settings, a different attribute on each (its title,
// its delay); the settings' save fails and "Close without saving" takes back only the settings'
// attribute: the campaign's typing in that step stays on its screen, marked unsaved.
TEST_F(ProfileDocumentShellTest, ClosingSettingsWithoutSavingKeepsTheCampaignsTypingInTheSameStep)
{
    struct Case
    {
        const char *label;
        const char *campaignField;
        QString campaignText;
        const char *settingsField;
        QString settingsText;
    };
    const QList<Case> cases{
        {"the campaign's title, the settings' delay", "stepTitle", QStringLiteral("Campaign opener"), "delayDays", QStringLiteral("12")},
        {"the campaign's delay, the settings' title", "delayDays", QStringLiteral("9"), "stepTitle", QStringLiteral("Settings opener")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        showShell();
        ProfileDocument &document = sessionDocument();
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        const QString settingsFieldBefore = stepFields(campaign, QString::fromLatin1(test.settingsField)).at(0)->text();
        retype(stepFields(campaign, QString::fromLatin1(test.campaignField)).at(0), test.campaignText);

        ProfileView *settings = openFromSidebar();
        ASSERT_NE(settings, nullptr);
        QWidget *page = openPage(settings, QStringLiteral("Inbox Settings"));
        ASSERT_TRUE(waitFor([&] { return !store(settings)->isLoading() && stepTitles(page).size() >= 2; }));
        EXPECT_EQ(stepFields(page, QString::fromLatin1(test.campaignField)).at(0)->text(), test.campaignText);
        retype(stepFields(page, QString::fromLatin1(test.settingsField)).at(0), test.settingsText);
        ASSERT_TRUE(closeSettingsWithoutSaving(settings));

        EXPECT_EQ(stepFields(campaign, QString::fromLatin1(test.campaignField)).at(0)->text(), test.campaignText) << "the campaign's typing stays";
        EXPECT_EQ(stepFields(campaign, QString::fromLatin1(test.settingsField)).at(0)->text(), settingsFieldBefore) << "the settings' typing goes";
        EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
        EXPECT_TRUE(document.hasUnsavedChanges());
        document.discardEdits();
        closeShell();
    }
}

// Two screens type into one step: the campaign into one of its message blocks or its title, the
// settings into another block, the same block or the same title. The settings' save fails and
// "Close without saving" puts back what stood before the settings' typing (the campaign's text
// where the campaign typed there first) and keeps the campaign's typing, marked unsaved, which
// the campaign's Save then stores.
TEST_F(ProfileDocumentShellTest, ClosingSettingsWithoutSavingPutsBackWhatStoodBeforeItsTypingInTheStep)
{
    constexpr int title = -1;
    struct Case
    {
        const char *label;
        int campaignBlock;
        int settingsBlock;
    };
    const QList<Case> cases{
        {"two blocks of the step", 0, 1},
        {"one block", 1, 1},
        {"the title", title, title},
    };
    constexpr int step = 1;
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        ++round;
        showShell();
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        const QList<MessageBlock> blocksBefore = sessionDocument().steps().at(step).blocks;
        ASSERT_EQ(blocksBefore.size(), 2);
        QLineEdit *typedOnCampaign = stepField(campaign, step, test.campaignBlock);
        ASSERT_NE(typedOnCampaign, nullptr);
        const QString campaignText = QStringLiteral("Campaign typing %1").arg(round);
        retype(typedOnCampaign, campaignText);

        ProfileView *settings = openFromSidebar();
        ASSERT_NE(settings, nullptr);
        QWidget *page = openPage(settings, QStringLiteral("Inbox Settings"));
        ASSERT_TRUE(waitFor([&] { return !store(settings)->isLoading() && stepTitles(page).size() >= 2; }));
        QLineEdit *typedInSettings = stepField(page, step, test.settingsBlock);
        ASSERT_NE(typedInSettings, nullptr);
        const QString beforeSettings = typedInSettings->text();
        if (test.settingsBlock == test.campaignBlock) {
            EXPECT_EQ(beforeSettings, campaignText) << "the campaign's typing shows in the settings";
        }
        retype(typedInSettings, QStringLiteral("Settings typing %1").arg(round));
        ASSERT_TRUE(closeSettingsWithoutSaving(settings));

        EXPECT_EQ(stepField(campaign, step, test.settingsBlock)->text(), beforeSettings) << "what stood before the settings' typing is back";
        EXPECT_EQ(stepField(campaign, step, test.campaignBlock)->text(), campaignText) << "the campaign's typing stays";
        EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
        clickSave(campaign);
        ASSERT_TRUE(waitFor([&] { return visible(campaign, "campaignSaveConfirmation"); }));
        QList<MessageBlock> expected = blocksBefore;
        if (test.campaignBlock == title) {
            EXPECT_EQ(storedTitle(step), campaignText);
        } else {
            expected[test.campaignBlock].type = campaignText;
        }
        EXPECT_EQ(storedBlocks(step), expected) << "the campaign's text is stored, and only it";
        closeShell();
    }
}

// Save Campaign Sequence, then quit at once, while the save's answer is held back: the question
// says that the changes are being saved and waits for the save (bounded, and Cancel stays); the
// save is one request, so the stored steps and templates are either all new or all old.
TEST_F(ProfileDocumentShellTest, QuittingWhileASaveWritesWaitsForItAndTheSaveIsWholeOrNothing)
{
    enum class Then { SaveLands, WaitRunsOut, Cancel };
    struct Case
    {
        const char *label;
        Then then;
        double delayFactor; // how fast the wait's bound comes
        bool quits;
    };
    const QList<Case> cases{
        {"the save lands", Then::SaveLands, 1.0, true},
        {"the wait runs out and the founder quits anyway", Then::WaitRunsOut, 0.001, true},
        {"cancel", Then::Cancel, 1.0, false},
    };
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        HoldingProxy proxy(AuthService::shared().embeddedBackend()->port());
        ProfileDocument document(proxy.signedInClient());
        SessionServices services;
        services.profile = &document;
        showShell(services);
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        const QString opener = QStringLiteral("Opener %1").arg(++round);
        const QString followUp = QStringLiteral("Follow-up %1").arg(round);
        retype(stepTitles(campaign).at(0), opener);
        retype(stepTitles(campaign).at(1), followUp);
        proxy.holdNextAnswerTo("POST /rest/v1/rpc/save_founder_edits");
        clickSave(campaign);
        ASSERT_TRUE(waitFor([&] { return proxy.isHolding(); }));

        DelayScale::setFactor(test.delayFactor);
        std::optional<bool> settled;
        settleInto(shell.get(), QStringLiteral("Quit"), &settled);
        if (test.then == Then::WaitRunsOut) {
            QMessageBox *question = waitForBox("stillSavingQuestion");
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->windowTitle(), QStringLiteral("Quit"));
            EXPECT_EQ(question->text(), QStringLiteral("Your changes are still being saved after 15 seconds."));
            EXPECT_EQ(question->informativeText(), QStringLiteral("If you quit now, the server keeps either all of these changes or none of "
                                                                  "them. Quit anyway, or stay and wait?"));
            QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("leaveDuringSaveButton")), Qt::LeftButton);
        } else {
            QMessageBox *notice = waitForBox("savingBeforeLeavingNotice");
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->windowTitle(), QStringLiteral("Quit"));
            EXPECT_EQ(notice->text(), QStringLiteral("Your changes are being saved."));
            EXPECT_EQ(notice->informativeText(), QStringLiteral("Dorizozo will quit when the save has finished, in at most 15 seconds."));
            EXPECT_EQ(shell->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt")), nullptr) << "nothing is offered to discard";
            if (test.then == Then::SaveLands) {
                proxy.release();
            } else {
                QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("savingWaitCancelButton")), Qt::LeftButton);
            }
        }
        ASSERT_TRUE(waitFor([&] { return settled.has_value(); }));
        DelayScale::setFactor(0.01);
        EXPECT_EQ(*settled, test.quits);
        proxy.release();
        ASSERT_TRUE(waitFor([&] { return !document.isSaving(); }));
        EXPECT_EQ(proxy.requestsSeen("POST /rest/v1/rpc/save_founder_edits"), 1) << "one request writes the whole save";
        const bool openerStored = storedTitle(0) == opener;
        EXPECT_EQ(storedTitle(1) == followUp, openerStored) << "never one step new and the other old";
        if (test.then == Then::SaveLands) {
            EXPECT_TRUE(openerStored);
        }
        closeShell();
    }
}

// A save waiting for the founder's answer about a part changed elsewhere too, then a quit: the
// notice says what the save waits for, and once answered, that it writes; the quit goes on when
// the save has ended.
TEST_F(ProfileDocumentShellTest, QuittingWhileASaveWaitsForTheMergeAnswerSaysWhatItWaitsFor)
{
    showShell();
    OutreachCampaignView *campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    retype(stepTitles(campaign).at(0), QStringLiteral("Typed here"));
    storeTitleElsewhere(0, QStringLiteral("Titled elsewhere"));
    clickSave(campaign);
    QMessageBox *question = waitForBox("changedElsewhereQuestion");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(sessionDocument().saveStage(), ProfileDocument::SaveStage::WaitingForAnswer);

    // The wait's bound as the founder meets it: the save ends well within it.
    const double factor = DelayScale::factor();
    DelayScale::setFactor(1.0);
    std::optional<bool> settled;
    settleInto(shell.get(), QStringLiteral("Quit"), &settled);
    QPointer<QMessageBox> notice = waitForBox("savingBeforeLeavingNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Your changes will be saved once you answer the question about changes made elsewhere."));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("keepMyChangesButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return settled.has_value(); }));
    DelayScale::setFactor(factor);
    EXPECT_TRUE(*settled);
    EXPECT_EQ(storedTitle(0), QStringLiteral("Typed here"));
}

// A step deleted elsewhere and edited here is asked about in words of its own: it was deleted,
// and what each answer does with it; the answer does what the question said.
TEST_F(ProfileDocumentShellTest, AStepDeletedElsewhereAndEditedHereIsAskedAboutAsDeleted)
{
    struct Case
    {
        const char *label;
        const char *button;
        bool stepStored;
    };
    const QList<Case> cases{
        {"keep my changes", "keepMyChangesButton", true},
        {"keep the saved version", "keepSavedVersionButton", false},
    };
    showShell();
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        auto *add = campaign->findChild<QPushButton *>(QStringLiteral("addSequenceStep"));
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        clickSave(campaign);
        ASSERT_TRUE(waitFor([&] { return visible(campaign, "campaignSaveConfirmation"); }));
        const qsizetype steps = stepTitles(campaign).size();
        const qint64 order = campaign->viewModel()->store()->outreachSequenceItems().constLast().sequenceOrder;
        const QString typed = QStringLiteral("Last touch %1").arg(++round);
        retype(stepTitles(campaign).constLast(), typed);
        deleteStepElsewhere(order);

        clickSave(campaign);
        QMessageBox *question = waitForBox("changedElsewhereQuestion");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), QStringLiteral("The step “%1” was deleted elsewhere while you were editing it here: Keep My Changes keeps "
                                                   "it with your edits, Keep the Saved Version leaves it deleted. Which version do you want to keep?")
                                        .arg(typed));
        QTest::mouseClick(question->findChild<QPushButton *>(QString::fromLatin1(test.button)), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return visible(campaign, "campaignSaveConfirmation"); }));
        EXPECT_EQ(storedTitle(order), test.stepStored ? typed : QString());
        EXPECT_EQ(stepTitles(campaign).size(), test.stepStored ? steps : steps - 1);
        open(QStringLiteral("Investor Database"));
    }
}

// A session that ends without the Save/Discard question (it expired, the new-password flow
// signed it out, a password-recovery link for another account took its place) keeps the
// account's unsaved typing: signed in again, the campaign has it, marked unsaved.
TEST_F(ProfileDocumentShellTest, ASessionEndingUnaskedKeepsTheAccountsEditsForItsNextSignIn)
{
    enum class Ending { Expired, NewPassword, RecoveryLinkForAnother };
    struct Case
    {
        const char *label;
        Ending ending;
    };
    const QList<Case> cases{
        {"the session expired", Ending::Expired},
        {"the new-password flow signed it out", Ending::NewPassword},
        {"a recovery link for another account", Ending::RecoveryLinkForAnother},
    };
    const QString email = AuthService::shared().currentUser()->email;
    const QString otherEmail = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(otherEmail));
    SessionHelpers::signOut();
    ASSERT_TRUE(SessionHelpers::signIn(email));
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        showShell();
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        const QString typed = QStringLiteral("Typed before the session ended %1").arg(++round);
        const QString storedBefore = storedTitle(0);
        retype(stepTitles(campaign).at(0), typed);
        switch (test.ending) {
        case Ending::Expired:
            ASSERT_TRUE(runTask(AuthService::shared().supabase()->signOut()).has_value());
            ASSERT_TRUE(runVoidTask(AuthService::shared().checkSession()));
            ASSERT_FALSE(AuthService::shared().isAuthenticated());
            break;
        case Ending::NewPassword:
            ASSERT_TRUE(runTask(AuthService::shared().updatePassword(QString::fromLatin1(SessionHelpers::password))).value_or(false));
            ASSERT_FALSE(AuthService::shared().isAuthenticated());
            break;
        case Ending::RecoveryLinkForAnother: {
            const auto requested = runTask(AuthService::shared().supabase()->requestPasswordRecovery(otherEmail));
            ASSERT_TRUE(requested && bool(*requested));
            AuthService::shared().handleIncomingURL(SessionHelpers::newestRecoveryLink());
            ASSERT_TRUE(waitFor([&] { return AuthService::shared().currentUser() && AuthService::shared().currentUser()->email == otherEmail; }));
            EXPECT_FALSE(sessionDocument().hasUnsavedChanges()) << "the other account sees none of it";
            AuthService::shared().setShowNewPasswordView(false);
            SessionHelpers::signOut();
            break;
        }
        }
        EXPECT_EQ(shell->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt")), nullptr);
        closeShell();

        ASSERT_TRUE(SessionHelpers::signIn(email));
        showShell();
        campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        EXPECT_EQ(stepTitles(campaign).at(0)->text(), typed);
        EXPECT_TRUE(visible(campaign, "campaignUnsavedMark"));
        EXPECT_EQ(storedTitle(0), storedBefore) << "kept, not saved";
        clickSave(campaign);
        ASSERT_TRUE(waitFor([&] { return visible(campaign, "campaignSaveConfirmation"); }));
        EXPECT_EQ(storedTitle(0), typed);
        closeShell();
    }
}

// A session that expires with campaign typing keeps it for the account: the sign-in screen says
// so; a quit from it stores the typing on this machine, and after a restart the account's sign-in
// offers it back, unsaved. Where it cannot be stored, the quit asks: Cancel stays, Discard lets it go.
TEST_F(ProfileDocumentShellTest, EditsKeptForAnExpiredSessionOutliveAQuitFromTheSignInScreen)
{
    struct Case
    {
        const char *label;
        bool storable;
    };
    const QList<Case> cases{{"stored on this machine", true}, {"the folder for kept edits is read-only", false}};
    const QString email = AuthService::shared().currentUser()->email;
    const QString keptFolder = AppSettings::shared().dataDirectory() + QStringLiteral("/kept-edits");
    const QString keptFile = keptFolder + QLatin1Char('/') + AuthService::shared().currentUser()->id.toLower() + QStringLiteral(".json");
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        if (!AuthService::shared().isAuthenticated()) {
            ASSERT_TRUE(SessionHelpers::signIn(email));
        }
        ASSERT_TRUE(QDir().mkpath(keptFolder));
        std::optional<ReadOnlyFolder> readOnly;
        if (!test.storable) {
            readOnly.emplace(keptFolder);
            ASSERT_TRUE(readOnly->made());
        }
        auto before = std::make_unique<ProfileDocument>();
        SessionServices services;
        services.profile = before.get();
        showShell(services);
        OutreachCampaignView *campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        const QString storedBefore = storedTitle(0);
        const QString typed = QStringLiteral("Typed before it expired %1").arg(++round);
        retype(stepTitles(campaign).at(0), typed);
        ASSERT_TRUE(runTask(AuthService::shared().supabase()->signOut()).has_value());
        ASSERT_TRUE(runVoidTask(AuthService::shared().checkSession()));
        ASSERT_FALSE(AuthService::shared().isAuthenticated());
        closeShell();
        EXPECT_EQ(QFile::exists(keptFile), test.storable);
        if (test.storable) {
            EXPECT_EQ(QFile::permissions(keptFile) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions())
                << "readable by the user alone";
        }

        {
            const SessionServicesScope scope(services);
            LoginView signIn;
            signIn.resize(1200, 800);
            signIn.show();
            auto *notice = signIn.findChild<QWidget *>(QStringLiteral("keptEditsNotice"));
            ASSERT_NE(notice, nullptr);
            EXPECT_TRUE(notice->isVisible()) << "the sign-in screen says the edits are kept";
            std::optional<bool> quits;
            settleKeptInto(&signIn, &quits);
            if (test.storable) {
                ASSERT_TRUE(waitFor([&] { return quits.has_value(); }));
                EXPECT_TRUE(*quits) << "nothing is lost, so nothing is asked";
            } else {
                QPointer<QMessageBox> question;
                ASSERT_TRUE(waitFor([&] { return (question = signIn.findChild<QMessageBox *>(QStringLiteral("keptEditsQuestion"))) && question->isVisible(); }));
                QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("keptEditsCancelButton")), Qt::LeftButton);
                ASSERT_TRUE(waitFor([&] { return quits.has_value(); }));
                EXPECT_FALSE(*quits) << "Cancel stays";
                quits.reset();
                settleKeptInto(&signIn, &quits);
                ASSERT_TRUE(waitFor([&] { return (question = signIn.findChild<QMessageBox *>(QStringLiteral("keptEditsQuestion"))) && question->isVisible(); }));
                QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("keptEditsDiscardButton")), Qt::LeftButton);
                ASSERT_TRUE(waitFor([&] { return quits.has_value(); }));
                EXPECT_TRUE(*quits);
            }
        }
        // The quit ends the process, and the memory of the document with it.
        before.reset();
        readOnly.reset();

        ProfileDocument after;
        services.profile = &after;
        ASSERT_TRUE(SessionHelpers::signIn(email));
        showShell(services);
        campaign = openCampaign();
        ASSERT_NE(campaign, nullptr);
        EXPECT_EQ(stepTitles(campaign).at(0)->text(), test.storable ? typed : storedBefore);
        EXPECT_EQ(visible(campaign, "campaignUnsavedMark"), test.storable);
        EXPECT_EQ(storedTitle(0), storedBefore) << "kept, not saved";
        EXPECT_FALSE(QFile::exists(keptFile)) << "taken back, the stored copy goes";
        if (test.storable) {
            EXPECT_EQ(QFile::permissions(keptFolder) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        }
        after.discardEdits();
        closeShell();
    }
}

// Edits kept for an account whose session ended: the sign-in screen names the account by its
// e-mail (edits an older version stored without it, "another account that signed out"), and
// says nothing of them once they are taken back at the account's sign-in.
TEST_F(ProfileDocumentShellTest, TheSignInScreenNamesTheAccountWhoseEditsAreKeptWhileTheyAre)
{
    const QString email = AuthService::shared().currentUser()->email;
    ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
    ProfileDocument document;
    SessionServices services;
    services.profile = &document;
    showShell(services);
    OutreachCampaignView *campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    const QString typed = QStringLiteral("Typed before it expired");
    retype(stepTitles(campaign).at(0), typed);
    ASSERT_TRUE(runTask(AuthService::shared().supabase()->signOut()).has_value());
    ASSERT_TRUE(runVoidTask(AuthService::shared().checkSession()));
    ASSERT_FALSE(AuthService::shared().isAuthenticated());
    closeShell();

    const QString kept = QStringLiteral("Your unsaved profile and campaign changes are kept for %1: sign in to save them.");
    EXPECT_EQ(signInNotice(services), kept.arg(email));
    const QString older = keptFolder() + QLatin1Char('/') + UuidText::lower(QUuid::createUuid()) + QStringLiteral(".json");
    writeFile(older, R"({"working":{"row":null,"steps":[]},"base":{"row":null,"steps":[]},"sequence_loaded":false,"stand_in_steps":[]})");
    EXPECT_EQ(signInNotice(services), kept.arg(email + QStringLiteral(" and another account that signed out")));
    ASSERT_TRUE(QFile::remove(older));

    ASSERT_TRUE(SessionHelpers::signIn(email));
    showShell(services);
    campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(stepTitles(campaign).at(0)->text(), typed) << "taken back at the sign-in";
    document.discardEdits();
    closeShell();
    SessionHelpers::signOut();
    EXPECT_EQ(signInNotice(services), QString()) << "nothing is kept any more";
    ASSERT_TRUE(SessionHelpers::signIn(email));
}

// A stored file of kept edits that does not read as the account's (cut short, empty, not JSON,
// of another format, another account's) is moved aside, never deleted, and the founder is told
// where it is: on the sign-in screen, or in the settings when it turned up after the sign-in
// screen looked. The account's stored copy shows, with nothing unsaved.
TEST_F(ProfileDocumentShellTest, AKeptEditsFileThatCannotBeReadIsMovedAsideAndTheFounderIsTold)
{
    const QString email = AuthService::shared().currentUser()->email;
    const QString id = AuthService::shared().currentUser()->id.toLower();
    const QString keptFile = keptFolder() + QLatin1Char('/') + id + QStringLiteral(".json");
    const QString aside = keptFile + QStringLiteral(".unreadable");
    const QByteArray whole = QStringLiteral(R"({"format":1,"user_id":"%1","email":"%2","working":{"row":null,"steps":[]},)"
                                            R"("base":{"row":null,"steps":[]},"sequence_loaded":true,"stand_in_steps":[]})")
                                 .arg(id, email)
                                 .toUtf8();
    const QByteArray anotherAccount = QByteArray(whole).replace(id.toUtf8(), UuidText::lower(QUuid::createUuid()).toUtf8());
    struct Content
    {
        const char *label;
        QByteArray bytes;
    };
    const QList<Content> contents{
        {"cut short", whole.left(whole.size() / 2)},
        {"empty", QByteArray()},
        {"not JSON", QByteArrayLiteral("kept edits")},
        {"of another format", QByteArrayLiteral(R"({"format":2,"edits":[]})")},
        {"another account's", anotherAccount},
    };
    for (const bool onSignInScreen : {true, false}) {
        for (const Content &content : contents) {
            SCOPED_TRACE(std::string(content.label) + (onSignInScreen ? ", found on the sign-in screen" : ", found at the sign-in"));
            ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
            SessionHelpers::signOut();
            ProfileDocument document;
            SessionServices services;
            services.profile = &document;
            QString told;
            if (onSignInScreen) {
                writeFile(keptFile, content.bytes);
                told = signInNotice(services);
            } else {
                // Written after the sign-in screen looked, as another run of the app would.
                EXPECT_EQ(signInNotice(services), QString());
                writeFile(keptFile, content.bytes);
            }
            ASSERT_TRUE(SessionHelpers::signIn(email));
            showShell(services);
            if (!onSignInScreen) {
                ProfileView *settings = openFromSidebar();
                ASSERT_NE(settings, nullptr);
                QMessageBox *alert = waitForBox("settingsErrorAlert");
                ASSERT_NE(alert, nullptr);
                told = alert->text();
                QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("errorOkButton")), Qt::LeftButton);
                closeSettings(settings);
                ASSERT_TRUE(waitUntilClosed());
            }
            EXPECT_TRUE(told.contains(QStringLiteral("could not be read"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("kept in %1, under a name ending in “.unreadable”").arg(keptFolder())))
                << "where the file is kept: " << told.toStdString();
            EXPECT_FALSE(QFile::exists(keptFile));
            QFile kept(aside);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "moved aside, not deleted";
            EXPECT_EQ(kept.readAll(), content.bytes);
            kept.close();
            OutreachCampaignView *campaign = openCampaign();
            ASSERT_NE(campaign, nullptr);
            EXPECT_FALSE(document.hasUnsavedChanges());
            EXPECT_FALSE(visible(campaign, "campaignUnsavedMark"));
            EXPECT_TRUE(QFile::exists(aside));
            closeShell();
            ASSERT_TRUE(QFile::remove(aside));
        }
    }
}

} // namespace
