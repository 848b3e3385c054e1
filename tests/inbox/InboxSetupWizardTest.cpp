// The inbox set-up: the wizard model's step rules and sign-in countdown, its opening on the
// founder's stored settings and its completion saving them through the profile document, the
// screen's check of the set-up flag, and the wizard driven through its buttons over the inbox
// screen.
#include "InboxTestSupport.h"

#include "FakeHttpServer.h"
#include "features/inbox/LinkedInInboxOnboardingView.h"
#include "features/inbox/LinkedInInboxOnboardingViewModel.h"
#include "features/inbox/LinkedInInboxView.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "support/ConsoleCapture.h"
#include "support/SessionHelpers.h"
#include "support/StoppedBackend.h"
#include "ui/OverlayHost.h"
#include "support/TestProfileTables.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace inbox_test;
using WizardStep = LinkedInInboxOnboardingStep;
using InboxSetupCheckState = LinkedInInboxViewModel::InboxSetupState;

namespace {

// Fixture for the tests that need no profile document: the wizard model gets an account over the
// fixture's own client and nothing else, so step rules, the countdown and the flag check run
// without a screen or stored settings to open.
class InboxSetup : public InboxFixture
{
protected:
    // An empty user stands for nobody signed in. The account is handed the client as a raw
    // pointer, so a model made here must be gone before m_client is replaced.
    std::unique_ptr<LinkedInInboxOnboardingViewModel> wizardModel(std::optional<QUuid> user)
    {
        return std::make_unique<LinkedInInboxOnboardingViewModel>(std::make_unique<TestInboxAccount>(m_client.get(), user), m_bridge.bridge());
    }
    std::unique_ptr<LinkedInInboxOnboardingViewModel> wizardModel() { return wizardModel(m_user); }

    // The flag is taken as a JSON value rather than a bool so that a row can also hold null, which
    // the flag check below has to tell from true.
    void addProfileRow(const QJsonValue &completed) { insert(QStringLiteral("onboarding_profiles"), QJsonObject{{"linkedin_onboarding_completed", completed}}); }
};

// A founder signed in on the account session, the wizard over that account and a profile document
// of the test's own, and the inbox screen over the same account and document.
class InboxSetupOnTheSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed sign-up is fatal here, so GoogleTest skips the test body but still runs
        // TearDown().
        ASSERT_TRUE(SessionHelpers::signUpFresh());
        // The factor is shared state outside the fixture, so it must be put back to 1.0 in
        // TearDown() or later tests would run on shortened delays.
        DelayScale::setFactor(0.01);
    }
    void TearDown() override
    {
        // Runs are ended first, while the founder is still signed in, so that none goes on after
        // the session below it has been closed.
        endInboxRuns();
        DelayScale::setFactor(1.0);
        SessionHelpers::signOut();
    }

    // The insert and the query below both use this lower-cased id, so they meet on the same
    // user_id text. It reads the current user directly and therefore needs somebody signed in.
    static QString lowerUser() { return AuthService::shared().currentUser()->id.toLower(); }
    // The columns come by value, so the caller's object stays as it was when user_id is added.
    static void addProfileRow(QJsonObject columns)
    {
        columns.insert(QStringLiteral("user_id"), lowerUser());
        const auto inserted = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).insert(columns).execute());
        // A failed ASSERT returns from this helper alone. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too, instead of going on without its row.
        ASSERT_TRUE(inserted && *inserted);
    }
    // A failed read and a missing row both give an empty object, whose values read as 0, false or
    // empty text. The conditions run from left to right, so nothing empty is dereferenced on the
    // way to the first row.
    static QJsonObject profileRow()
    {
        const auto found =
            runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), lowerUser()).execute());
        return found && *found && !(*found)->rows().isEmpty() ? (*found)->rows().first().toObject() : QJsonObject();
    }
    // The wizard works on the address of m_document, not on a copy, so a test can edit the
    // document while the wizard is open and see what completion makes of both.
    std::unique_ptr<LinkedInInboxOnboardingViewModel> wizardModel()
    {
        return std::make_unique<LinkedInInboxOnboardingViewModel>(std::make_shared<AuthInboxAccount>(AuthService::shared()), m_bridge.bridge(), nullptr,
                                                                  &m_document);
    }

    // The services point at the fixture's document. Tests keep them in a scope that is local to
    // the body, so the document outlives it.
    SessionServices servicesWithDocument()
    {
        SessionServices services;
        services.profile = &m_document;
        return services;
    }
    // The inbox screen over the session's account, shown, which asks for the wizard.
    std::unique_ptr<LinkedInInboxView> screenWithWizard()
    {
        auto screen = std::make_unique<LinkedInInboxView>(new LinkedInInboxViewModel(std::make_shared<AuthInboxAccount>(AuthService::shared()), m_bridge.bridge()));
        screen->resize(1200, 800);
        screen->show();
        return screen;
    }

    // One document for each test, shared by the wizard, the inbox screen and the test's own edits.
    // As a fixture member it outlives the models and screens that the bodies create.
    ProfileDocument m_document;
    automation_test::BridgeFixture m_bridge;
};

// Walks one model from the first step to the last. nextStep() moves on even where canProceed() is
// false, so the model reports the rule and the Continue button is what enforces it; that lets this
// test pass the sign-in step without signing in.
TEST_F(InboxSetup, CanProceedFollowsEachStepsRule)
{
    const auto wizard = wizardModel();
    EXPECT_TRUE(wizard->canProceed()) << "welcome";
    // Going back from the first step must leave the model there rather than step out of range.
    wizard->previousStep();
    EXPECT_EQ(wizard->currentStep(), WizardStep::Welcome);
    wizard->nextStep();
    EXPECT_FALSE(wizard->canProceed()) << "LinkedIn sign-in not started";
    wizard->nextStep();

    struct Days
    {
        const char *text;
        bool proceeds;
    };
    // The days are a count by the rule of Settings' field of the same column.
    const Days days[] = {{"7", true},    {"+7", true},     {"0", false},     {"-3", false}, {"", false},
                         {"7a", false},  {" 7 ", true},    {"1,000", true},  {"25 00", false}, {"2.5", false},
                         {"999999999999999999", true}, {"9223372036854775808", false}};
    // A leading plus, outer spaces and a grouping comma are accepted; zero, negatives, empty text,
    // letters, inner spaces and decimals are not. The last two rows probe the upper end:
    // 999999999999999999 fits a signed 64-bit integer, while 9223372036854775808 is one more than
    // the largest, 9223372036854775807.
    for (const Days &d : days) {
        wizard->setInboxProcessingDays(QString::fromLatin1(d.text));
        EXPECT_EQ(wizard->canProceed(), d.proceeds) << d.text;
    }
    // The loop leaves a refused count in the model, yet the next step can proceed: canProceed()
    // judges the current step, not the ones already passed.
    wizard->nextStep();
    EXPECT_TRUE(wizard->canProceed()) << "the two default steps each hold a block";
    wizard->addSequenceStep();
    EXPECT_TRUE(wizard->canProceed()) << "a later step may wait for its text";
    // This list is a copy. Changes to it reach the model when the whole list is handed back
    // through setOutreachSequenceItems().
    QList<OutreachSequenceItem> emptied = wizard->outreachSequenceItems();
    const QList<MessageBlock> coldBlocks = emptied[1].blocks;
    emptied[1].blocks.clear();
    wizard->setOutreachSequenceItems(emptied);
    EXPECT_FALSE(wizard->canProceed()) << "the cold message has no block";
    emptied[1].blocks = coldBlocks;
    wizard->setOutreachSequenceItems(emptied);
    // Removing the middle of three leaves the others as they were; the next one added goes after
    // the highest order, so no two steps share one.
    const QList<OutreachSequenceItem> items = wizard->outreachSequenceItems();
    // With orders 0, 1 and 2, removing the middle leaves 0 and 2. The next step gets 2 + 1 = 3; an
    // order taken from the count of two would give 2 again and clash with the step already there.
    wizard->removeSequenceStep(items.at(1).id);
    wizard->addSequenceStep();
    const QList<OutreachSequenceItem> after = wizard->outreachSequenceItems();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(1).sequenceOrder, 2);
    // The number in the title goes with the order, 3 + 1 = 4, and not with the list's length of
    // three.
    EXPECT_EQ(after.at(2).title, QStringLiteral("New Message Step 4"));
    EXPECT_EQ(after.at(2).sequenceOrder, 3);
    EXPECT_EQ(after.at(2).delayDays, 3);
    // Steps are removed by id, not by position, so the first removal cannot make the second one
    // hit the wrong step.
    wizard->removeSequenceStep(after.at(1).id);
    wizard->removeSequenceStep(after.at(2).id);
    EXPECT_FALSE(wizard->canProceed()) << "one step is not a sequence";

    // The last three steps ask for nothing, so a founder can go through them untouched. The third
    // move lands on the completion step, where a further nextStep() has no effect.
    for (int step = 0; step < 3; ++step) {
        wizard->nextStep();
        EXPECT_TRUE(wizard->canProceed()) << int(wizard->currentStep());
    }
    EXPECT_EQ(wizard->currentStep(), WizardStep::Completion);
    wizard->nextStep();
    EXPECT_EQ(wizard->currentStep(), WizardStep::Completion);
}

TEST_F(InboxSetup, SignInCountsFiveSecondsDownBeforeContinuing)
{
    const auto wizard = wizardModel();
    wizard->nextStep();
    // Awaiting the login does not wait for the countdown: the task ends with the count still at 5,
    // and the counting goes on afterwards.
    awaitedVoid(wizard->openLinkedInLogin());
    EXPECT_TRUE(wizard->hasClickedLinkedInLogin());
    EXPECT_EQ(wizard->secondsUntilContinue(), 5);
    EXPECT_FALSE(wizard->canProceed());
    // Two separate waits, because the two states change at different moments: continuing is
    // allowed when the count reaches 0, and the account counts as connected on the tick after. The
    // check between them must run before that tick.
    ASSERT_TRUE(waitFor([&] { return wizard->canProceed(); }));
    EXPECT_FALSE(wizard->isLinkedInConnected()) << "connected one tick after the count reached 0";
    ASSERT_TRUE(waitFor([&] { return wizard->isLinkedInConnected(); }));
    EXPECT_EQ(wizard->secondsUntilContinue(), 0);
}

// Opened on a founder who stored nothing of the inbox yet: the defaults fill the empty message
// steps; what the founder sets is saved through the document, with the steps as the sequence
// and its first two as the templates, and the flag is set.
TEST_F(InboxSetupOnTheSession, CompletionSavesTheSettingsAndSetsTheFlag)
{
    ASSERT_NO_FATAL_FAILURE(addProfileRow({{"first_name", "Ada"}, {"linkedin_onboarding_completed", false}}));
    const auto wizard = wizardModel();
    // The stored settings have to be opened before anything is set, since completion refuses to
    // save from a wizard that never opened on them.
    awaitedVoid(wizard->openStoredSettings());
    ASSERT_TRUE(wizard->hasOpenedStoredSettings()) << wizard->errorMessage().toStdString();
    // The row has no day count, so this is the default the wizard puts in its place.
    EXPECT_EQ(wizard->inboxProcessingDays(), QStringLiteral("7"));
    ASSERT_EQ(wizard->outreachSequenceItems().size(), 2);
    EXPECT_TRUE(wizard->canProceed());
    wizard->setInboxProcessingDays(QStringLiteral("1,014"));
    wizard->setAdditionalContactsContext(QStringLiteral("Keep it short."));
    QABlock pair = QABlock::make();
    pair.title = QStringLiteral("Round");
    pair.question = QStringLiteral("How much?");
    pair.answer = QStringLiteral("2M seed");
    wizard->setKnowledgeBaseItems({pair});
    QList<OutreachSequenceItem> items = wizard->outreachSequenceItems();
    // A second block goes into the first step alone. The two templates then differ in length, two
    // blocks against one, so a mix-up between the steps and their columns would show below.
    items[0].blocks.append(MessageBlock{QUuid::createUuid(), QStringLiteral("Follow"), QStringLiteral("Second line"), QString()});
    wizard->setOutreachSequenceItems(items);

    // The capture has to start before completion, or the success line would be printed unseen.
    ConsoleCapture console;
    awaitedVoid(wizard->completeOnboarding());
    EXPECT_FALSE(wizard->showError()) << wizard->errorMessage().toStdString();
    EXPECT_FALSE(wizard->isLoading());
    const QJsonObject row = profileRow();
    EXPECT_EQ(row.value("days_inbox_to_process").toInteger(), 1014) << "a grouped count is stored as the number it writes";
    // The template column holds an encoded list of blocks rather than plain message text, so it is
    // decoded before its blocks are compared.
    const QList<MessageBlock> connection = decodeMessageBlocks(row.value("linkedin_connection_request_template").toString());
    ASSERT_EQ(connection.size(), 2);
    EXPECT_EQ(connection.at(0).instructions, QStringLiteral("Hi {{name}}, I noticed your work at {{company}} and would love to connect!"));
    EXPECT_EQ(connection.at(1).instructions, QStringLiteral("Second line"));
    const QList<MessageBlock> cold = decodeMessageBlocks(row.value("linkedin_cold_outreach_template").toString());
    ASSERT_EQ(cold.size(), 1);
    EXPECT_TRUE(cold.at(0).instructions.startsWith(QStringLiteral("Hi {{name}}, I saw your experience")));
    EXPECT_EQ(row.value("inbox_draft_context").toString(), QStringLiteral("Keep it short."));
    // This column is text that itself contains a JSON array, hence the second parse. A real array
    // stored there would read as empty text and fail the size check.
    const QJsonArray pairs = QJsonDocument::fromJson(row.value("knowledge_base_qa").toString().toUtf8()).array();
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs.first().toObject().value("answer").toString(), QStringLiteral("2M seed"));
    EXPECT_TRUE(row.value("linkedin_onboarding_completed").toBool());
    // The wizard never touches the name, so this shows that its save leaves other columns of the
    // row alone.
    EXPECT_EQ(row.value("first_name").toString(), QStringLiteral("Ada"));
    EXPECT_FALSE(m_document.hasUnsavedChanges());
    EXPECT_TRUE(console.text().contains(QStringLiteral("✅ LinkedIn inbox onboarding completed successfully")));
}

// Typed in the settings and not saved yet while the wizard is open: the wizard saves it too, and
// a setting the wizard left alone keeps the settings' typing, not the value the wizard opened on.
TEST_F(InboxSetupOnTheSession, WhatTheWizardLeftAloneKeepsWhatWasTypedElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(addProfileRow({{"inbox_draft_context", "Stored context"}, {"days_inbox_to_process", 30}}));
    const auto wizard = wizardModel();
    awaitedVoid(wizard->openStoredSettings());
    ASSERT_TRUE(wizard->hasOpenedStoredSettings()) << wizard->errorMessage().toStdString();
    EXPECT_EQ(wizard->additionalContactsContext(), QStringLiteral("Stored context"));
    EXPECT_EQ(wizard->inboxProcessingDays(), QStringLiteral("30"));
    // Opening the wizard loaded the document, so there is a profile to copy. The edit is put back
    // but not saved, which leaves the document ahead of the stored row.
    EditableProfile typed = *m_document.profile();
    typed.inboxDraftContext = QStringLiteral("Typed in the settings");
    m_document.setProfile(typed);
    // The two settings now part ways. The days were changed in the wizard, 30 to 12, so the
    // wizard's value is stored; the context was not, so the document's newer text wins over the
    // "Stored context" the wizard opened on.
    wizard->setInboxProcessingDays(QStringLiteral("12"));

    awaitedVoid(wizard->completeOnboarding());
    EXPECT_FALSE(wizard->showError()) << wizard->errorMessage().toStdString();
    EXPECT_EQ(profileRow().value("inbox_draft_context").toString(), QStringLiteral("Typed in the settings"));
    EXPECT_EQ(profileRow().value("days_inbox_to_process").toInteger(), 12);
    EXPECT_EQ(m_document.profile()->inboxDraftContext, QStringLiteral("Typed in the settings"));
}

// Without a stored row the wizard cannot open on it: it says so, and its completion writes
// nothing; with nobody signed in the completion says that.
TEST_F(InboxSetupOnTheSession, AWizardThatCouldNotOpenSavesNothing)
{
    // No row is added first, and that absence is what makes the opening fail.
    const auto wizard = wizardModel();
    awaitedVoid(wizard->openStoredSettings());
    EXPECT_FALSE(wizard->hasOpenedStoredSettings());
    EXPECT_TRUE(wizard->showError());
    EXPECT_TRUE(wizard->errorMessage().startsWith(QStringLiteral("Your saved settings could not be loaded"))) << wizard->errorMessage().toStdString();
    EXPECT_FALSE(wizard->isLoading());
    // The error flag is cleared so that the next check proves completion raised it again, instead
    // of seeing the one left by the failed opening.
    wizard->setShowError(false);
    awaitedVoid(wizard->completeOnboarding());
    EXPECT_TRUE(wizard->showError());
    EXPECT_TRUE(wizard->errorMessage().startsWith(QStringLiteral("Your saved settings are not loaded"))) << wizard->errorMessage().toStdString();
    // This has to come before the sign-out below, because profileRow() looks the row up by the
    // current user's id.
    EXPECT_TRUE(profileRow().isEmpty());

    SessionHelpers::signOut();
    const auto signedOut = wizardModel();
    // This wizard has not opened the settings either, yet the message speaks of signing in: the
    // check for a user comes before the check for loaded settings.
    awaitedVoid(signedOut->completeOnboarding());
    EXPECT_EQ(signedOut->errorMessage(), QStringLiteral("User not authenticated. Sign in again, then try again."));
}

TEST_F(InboxSetup, TheCheckAsksForTheWizardOnlyWhenTheFlagIsNotTrue)
{
    struct Case
    {
        const char *name;
        std::optional<QJsonValue> flag; // none: no row
        InboxSetupCheckState state;
    };
    const Case cases[] = {{"no row", std::nullopt, InboxSetupCheckState::Pending},
                          {"false", QJsonValue(false), InboxSetupCheckState::Pending},
                          {"null", QJsonValue(QJsonValue::Null), InboxSetupCheckState::Pending},
                          {"true", QJsonValue(true), InboxSetupCheckState::Completed}};
    for (const Case &c : cases) {
        // A new user for each case, so that no row from the case before can answer for this one.
        m_client = signedInClient();
        m_user = UuidText::parse(m_client->storedSession()->user.id).value_or(QUuid());
        // Two kinds of nothing are kept apart: an empty optional adds no row at all, while a JSON
        // null adds a row whose flag is null. Both must end as Pending.
        if (c.flag)
            addProfileRow(*c.flag);
        // The model lives for one turn of the loop, so it is gone before the client its account
        // points at is replaced.
        LinkedInInboxViewModel model(std::make_unique<TestInboxAccount>(m_client.get(), m_user), m_bridge.bridge());
        awaitedVoid(model.checkLinkedInOnboardingStatus());
        EXPECT_EQ(model.inboxSetupState(), c.state) << c.name;
    }

    // Without a user there is nobody to check for, so the state stays Unknown and does not become
    // Pending, which would ask for the wizard.
    LinkedInInboxViewModel signedOut(std::make_unique<TestInboxAccount>(m_client.get(), std::nullopt), m_bridge.bridge());
    awaitedVoid(signedOut.checkLinkedInOnboardingStatus());
    EXPECT_EQ(signedOut.inboxSetupState(), InboxSetupCheckState::Unknown);

    FakeHttpServer failing([](const FakeRequest &) { return FakeResponse::json(500, R"({"message":"database offline"})"); });
    BackendClient client(failing.url(), QStringLiteral("anon-key"));
    client.setSessionFilePath(m_sessions.filePath(QStringLiteral("failing.json")));
    LinkedInInboxViewModel unreachable(std::make_unique<TestInboxAccount>(&client, m_user), m_bridge.bridge());
    ConsoleCapture console;
    awaitedVoid(unreachable.checkLinkedInOnboardingStatus());
    // A failed check has a state of its own. Were it Pending, a founder who finished the set-up
    // long ago would be sent through the wizard again whenever the server had trouble.
    EXPECT_EQ(unreachable.inboxSetupState(), InboxSetupCheckState::CheckFailed);
    // The founder reads general advice; the server's own "database offline" text is not part of
    // it.
    EXPECT_EQ(unreachable.inboxSetupError().toStdString(), "Dorizozo's server ran into a problem. Wait a moment, then press Retry.");
    EXPECT_TRUE(console.text().contains(QStringLiteral("❌ Error checking LinkedIn onboarding status: ")));
}

// The whole wizard through its buttons, over the screen that shows it.
TEST_F(InboxSetupOnTheSession, TheWizardCoversTheScreenUntilItsLastStepSaves)
{
    ASSERT_NO_FATAL_FAILURE(addProfileRow({{"linkedin_onboarding_completed", false}}));
    // The scope is declared before the screen, so it is destroyed after it and the document stays
    // reachable for as long as the screen lives.
    const SessionServicesScope scope(servicesWithDocument());
    const std::unique_ptr<LinkedInInboxView> shown = screenWithWizard();
    LinkedInInboxView &screen = *shown;
    // The wizard does not exist until the set-up check has answered, so its pointer is tested
    // before its host is asked anything.
    ASSERT_TRUE(waitFor([&] { return screen.wizard() && screen.wizardHost()->isPresented(); }));
    LinkedInInboxOnboardingView *wizard = screen.wizard();
    LinkedInInboxOnboardingViewModel *steps = wizard->viewModel();
    QPushButton *next = wizard->continueButton();
    EXPECT_FALSE(wizard->backButton()->isVisible());
    // Both conditions matter: a click on a disabled QPushButton does nothing, so clicking too
    // early would leave the wizard on its first step.
    ASSERT_TRUE(waitFor([&] { return steps->hasOpenedStoredSettings() && next->isEnabled(); })) << steps->errorMessage().toStdString();
    next->click();
    ASSERT_EQ(steps->currentStep(), WizardStep::LinkedinAccount);
    EXPECT_FALSE(next->isEnabled());
    wizard->findChild<QPushButton *>(QStringLiteral("wizardSignInButton"))->click();
    ASSERT_TRUE(waitFor([&] { return next->isEnabled(); }));
    next->click();
    QLineEdit *days = wizard->findChild<QLineEdit *>(QStringLiteral("wizardDaysField"));
    ASSERT_NE(days, nullptr);
    // An empty count is refused, and the button must follow at once while the founder is typing,
    // not when the step is left.
    days->clear();
    EXPECT_FALSE(next->isEnabled());
    QTest::keyClicks(days, QStringLiteral("30"));
    EXPECT_EQ(steps->inboxProcessingDays(), QStringLiteral("30"));
    // Four moves lead from the days to completion. They work with nothing typed because the
    // default messages satisfy their step and the ones after it ask for nothing.
    for (int step = 0; step < 4; ++step)
        next->click();
    ASSERT_EQ(steps->currentStep(), WizardStep::Completion);
    EXPECT_EQ(next->text(), QStringLiteral("Start Processing"));
    next->click();
    // The wizard's save has to reach the screen's own model. The host is checked right after
    // without another wait, so it must be closed by the time that state can be seen.
    ASSERT_TRUE(waitFor([&] { return screen.viewModel()->inboxSetupState() == InboxSetupCheckState::Completed; })) << steps->errorMessage().toStdString();
    EXPECT_FALSE(screen.wizardHost()->isPresented());
    EXPECT_EQ(profileRow().value("days_inbox_to_process").toInteger(), 30);
    EXPECT_TRUE(profileRow().value("linkedin_onboarding_completed").toBool());
}

// A set-up check the server did not answer says so on the screen; Retry checks again.
TEST_F(InboxSetupOnTheSession, AFailedSetUpCheckSaysWhyAndRetryChecksAgain)
{
    ASSERT_NO_FATAL_FAILURE(addProfileRow({{"linkedin_onboarding_completed", false}}));
    const SessionServicesScope scope(servicesWithDocument());
    // The backend is stopped after the row is written and before the screen is shown, so the check
    // made on showing is the request that fails.
    StoppedBackend stopped;
    const std::unique_ptr<LinkedInInboxView> shown = screenWithWizard();
    LinkedInInboxView &screen = *shown;
    QWidget *failure = screen.findChild<QWidget *>(QStringLiteral("inboxSetupCheckFailure"));
    ASSERT_TRUE(waitFor([&] { return failure->isVisible(); }));
    const QList<QLabel *> texts = failure->findChildren<QLabel *>();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first()->text().toStdString(),
              "Could not check your inbox set-up: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then press Retry.");
    EXPECT_FALSE(screen.wizardHost()->isPresented());

    // The server must be back before Retry is pressed. The stored flag is false, so the second
    // check ends in the wizard, and the failure message has to give way to it.
    ASSERT_TRUE(stopped.restart());
    QTest::mouseClick(failure->findChild<QPushButton *>(QStringLiteral("inboxSetupRetryButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen.wizardHost()->isPresented(); }));
    EXPECT_FALSE(failure->isVisible());
}

// A link the server did not take says why, and the founder is asked for it again by the next run.
TEST_F(InboxSetupOnTheSession, ALinkTheServerDidNotSaveSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(addProfileRow({{"linkedin_onboarding_completed", true}}));
    const SessionServicesScope scope(servicesWithDocument());
    LinkedInInboxViewModel model(std::make_shared<AuthInboxAccount>(AuthService::shared()), m_bridge.bridge());
    // The row holds no profile link, so the run stops to ask for one instead of drafting.
    awaitedVoid(model.runAgent(InboxAgentType::Draft, true));
    ASSERT_TRUE(model.showingLinkedInURLPopup());
    model.setLinkedInURLInput(QStringLiteral("https://www.linkedin.com/in/ada-founder"));
    // Stopped only now, because the row and the run above need a working server; the save is then
    // the request that meets the failure.
    StoppedBackend stopped;
    model.saveLinkedInURLAndRunAgent();
    // The save is not awaited directly; its end is seen by the loading flag dropping. That relies
    // on the flag being raised before the call returns.
    ASSERT_TRUE(waitFor([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.lastError().value_or(QString()).toStdString(),
              "Your LinkedIn profile link was not saved: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then save it again.");
    EXPECT_EQ(model.statusMessage(), model.lastError().value_or(QString()));
}

// Opened before the settings were filled and hidden meanwhile: shown again, the wizard shows the
// document's copy as it is now, not the value it opened on, and what the founder then changes in
// it leaves the newer settings stored.
TEST_F(InboxSetupOnTheSession, ShownAgainTheWizardShowsWhatTheSettingsStoredMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(addProfileRow({{"linkedin_onboarding_completed", false}}));
    const SessionServicesScope scope(servicesWithDocument());
    const std::unique_ptr<LinkedInInboxView> shown = screenWithWizard();
    LinkedInInboxView &screen = *shown;
    ASSERT_TRUE(waitFor([&] { return screen.wizard() && screen.wizardHost()->isPresented(); }));
    LinkedInInboxOnboardingView *wizard = screen.wizard();
    LinkedInInboxOnboardingViewModel *steps = wizard->viewModel();
    ASSERT_TRUE(waitFor([&] { return steps->hasOpenedStoredSettings(); })) << steps->errorMessage().toStdString();
    EXPECT_EQ(steps->inboxProcessingDays(), QStringLiteral("7"));

    screen.hide();
    EditableProfile filled = *m_document.profile();
    filled.daysInboxToProcess = QStringLiteral("30");
    m_document.setProfile(filled);
    const auto saved = runTask(m_document.save({}));
    // Two things can go wrong and both are checked: the task may give no result, or the save may
    // report a failure, whose text is then printed.
    ASSERT_TRUE(saved && saved->saved) << (saved ? saved->failure.toStdString() : std::string());
    screen.show();
    // There is no wait here, so showing the screen must bring the steps up to date before show()
    // returns.
    EXPECT_EQ(steps->inboxProcessingDays(), QStringLiteral("30"));

    QPushButton *next = wizard->continueButton();
    next->click();
    wizard->findChild<QPushButton *>(QStringLiteral("wizardSignInButton"))->click();
    ASSERT_TRUE(waitFor([&] { return next->isEnabled(); }));
    next->click();
    QLineEdit *days = wizard->findChild<QLineEdit *>(QStringLiteral("wizardDaysField"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->text(), QStringLiteral("30"));
    next->click();
    next->click();
    auto *context = wizard->findChild<QPlainTextEdit *>(QStringLiteral("wizardContextEditor"));
    ASSERT_NE(context, nullptr);
    context->setFocus();
    QTest::keyClicks(context, QStringLiteral("Warm and short"));
    // The loop ends as long as Continue stays enabled on the remaining steps, since a click on a
    // disabled button would not move the wizard.
    while (steps->currentStep() != WizardStep::Completion)
        next->click();
    next->click();
    ASSERT_TRUE(waitFor([&] { return screen.viewModel()->inboxSetupState() == InboxSetupCheckState::Completed; })) << steps->errorMessage().toStdString();
    // The wizard opened on 7 but took over 30 when shown again. Its day count was not edited after
    // that, so completion must not bring the 7 back.
    EXPECT_EQ(profileRow().value("days_inbox_to_process").toInteger(), 30) << "the settings' newer days stay";
    // The end of the text is compared, which leaves room for anything the editor held before the
    // typing.
    EXPECT_TRUE(profileRow().value("inbox_draft_context").toString().endsWith(QStringLiteral("Warm and short")));
}

} // namespace
