// The inbox set-up: the wizard model's step rules and sign-in countdown, its completion writing
// the founder's inbox settings, the screen's check of the set-up flag, and the wizard driven
// through its buttons over the inbox screen.
#include "InboxTestSupport.h"

#include "FakeHttpServer.h"
#include "features/inbox/LinkedInInboxOnboardingView.h"
#include "features/inbox/LinkedInInboxOnboardingViewModel.h"
#include "features/inbox/LinkedInInboxView.h"
#include "models/UuidText.h"
#include "support/ConsoleCapture.h"
#include "ui/OverlayHost.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace inbox_test;
using WizardStep = LinkedInInboxOnboardingStep;
using InboxSetupCheckState = LinkedInInboxViewModel::InboxSetupState;

namespace {

class InboxSetup : public InboxFixture
{
protected:
    std::unique_ptr<LinkedInInboxOnboardingViewModel> wizardModel(std::optional<QUuid> user)
    {
        return std::make_unique<LinkedInInboxOnboardingViewModel>(std::make_unique<TestInboxAccount>(m_client.get(), user), m_bridge.bridge());
    }
    std::unique_ptr<LinkedInInboxOnboardingViewModel> wizardModel() { return wizardModel(m_user); }

    void addProfileRow(const QJsonValue &completed) { insert(QStringLiteral("onboarding_profiles"), QJsonObject{{"linkedin_onboarding_completed", completed}}); }
    QJsonObject profileRow() { return rows(QStringLiteral("onboarding_profiles")).first().toObject(); }
};

TEST_F(InboxSetup, CanProceedFollowsEachStepsRule)
{
    const auto wizard = wizardModel();
    EXPECT_TRUE(wizard->canProceed()) << "welcome";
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
    for (const Days &d : days) {
        wizard->setInboxProcessingDays(QString::fromLatin1(d.text));
        EXPECT_EQ(wizard->canProceed(), d.proceeds) << d.text;
    }
    wizard->nextStep();
    EXPECT_TRUE(wizard->canProceed()) << "the two default steps each hold a block";
    wizard->addSequenceStep();
    EXPECT_FALSE(wizard->canProceed()) << "a new step has no block";
    // Removing the middle of three leaves the others as they were; the next one added counts them.
    const QList<OutreachSequenceItem> items = wizard->outreachSequenceItems();
    wizard->removeSequenceStep(items.at(1).id);
    wizard->addSequenceStep();
    const QList<OutreachSequenceItem> after = wizard->outreachSequenceItems();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(1).sequenceOrder, 2);
    EXPECT_EQ(after.at(2).title, QStringLiteral("New Message Step 3"));
    EXPECT_EQ(after.at(2).sequenceOrder, 2);
    EXPECT_EQ(after.at(2).delayDays, 3);
    wizard->removeSequenceStep(after.at(1).id);
    wizard->removeSequenceStep(after.at(2).id);
    EXPECT_FALSE(wizard->canProceed()) << "one step is not a sequence";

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
    awaitedVoid(wizard->openLinkedInLogin());
    EXPECT_TRUE(wizard->hasClickedLinkedInLogin());
    EXPECT_EQ(wizard->secondsUntilContinue(), 5);
    EXPECT_FALSE(wizard->canProceed());
    ASSERT_TRUE(waitFor([&] { return wizard->canProceed(); }));
    EXPECT_FALSE(wizard->isLinkedInConnected()) << "connected one tick after the count reached 0";
    ASSERT_TRUE(waitFor([&] { return wizard->isLinkedInConnected(); }));
    EXPECT_EQ(wizard->secondsUntilContinue(), 0);
}

TEST_F(InboxSetup, CompletionWritesTheFiveSettingsAndTheFlag)
{
    addProfileRow(false);
    const auto wizard = wizardModel();
    wizard->setInboxProcessingDays(QStringLiteral("1,014"));
    wizard->setAdditionalContactsContext(QStringLiteral("Keep it short."));
    QABlock pair = QABlock::make();
    pair.title = QStringLiteral("Round");
    pair.question = QStringLiteral("How much?");
    pair.answer = QStringLiteral("2M seed");
    wizard->setKnowledgeBaseItems({pair});
    QList<OutreachSequenceItem> items = wizard->outreachSequenceItems();
    items[0].blocks.append(MessageBlock{QUuid::createUuid(), QStringLiteral("Follow"), QStringLiteral("Second line"), QString()});
    wizard->setOutreachSequenceItems(items);

    ConsoleCapture console;
    awaitedVoid(wizard->completeOnboarding());
    EXPECT_FALSE(wizard->showError()) << wizard->errorMessage().toStdString();
    EXPECT_FALSE(wizard->isLoading());
    const QJsonObject row = profileRow();
    EXPECT_EQ(row.value("days_inbox_to_process").toInteger(), 1014) << "a grouped count is stored as the number it writes";
    EXPECT_EQ(row.value("linkedin_connection_request_template").toString(),
              QStringLiteral("Hi {{name}}, I noticed your work at {{company}} and would love to connect!\nSecond line"));
    EXPECT_TRUE(row.value("linkedin_cold_outreach_template").toString().startsWith(QStringLiteral("Hi {{name}}, I saw your experience")));
    EXPECT_EQ(row.value("inbox_draft_context").toString(), QStringLiteral("Keep it short."));
    const QJsonArray pairs = QJsonDocument::fromJson(row.value("knowledge_base_qa").toString().toUtf8()).array();
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs.first().toObject().value("answer").toString(), QStringLiteral("2M seed"));
    EXPECT_TRUE(row.value("linkedin_onboarding_completed").toBool());
    EXPECT_TRUE(console.text().contains(QStringLiteral("✅ LinkedIn inbox onboarding completed successfully")));
}

TEST_F(InboxSetup, CompletionThatChangesNoRowIsAFailure)
{
    const auto wizard = wizardModel();
    awaitedVoid(wizard->completeOnboarding());
    EXPECT_TRUE(wizard->showError());
    EXPECT_TRUE(wizard->errorMessage().startsWith(QStringLiteral("No profile was found")));
    EXPECT_FALSE(wizard->isLoading());

    const auto signedOut = wizardModel(std::nullopt);
    awaitedVoid(signedOut->completeOnboarding());
    EXPECT_EQ(signedOut->errorMessage(), QStringLiteral("User not authenticated"));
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
        m_client = signedInClient();
        m_user = UuidText::parse(m_client->storedSession()->user.id).value_or(QUuid());
        if (c.flag)
            addProfileRow(*c.flag);
        LinkedInInboxViewModel model(std::make_unique<TestInboxAccount>(m_client.get(), m_user), m_bridge.bridge());
        awaitedVoid(model.checkLinkedInOnboardingStatus());
        EXPECT_EQ(model.inboxSetupState(), c.state) << c.name;
    }

    LinkedInInboxViewModel signedOut(std::make_unique<TestInboxAccount>(m_client.get(), std::nullopt), m_bridge.bridge());
    awaitedVoid(signedOut.checkLinkedInOnboardingStatus());
    EXPECT_EQ(signedOut.inboxSetupState(), InboxSetupCheckState::Unknown);

    FakeHttpServer failing([](const FakeRequest &) { return FakeResponse::json(500, R"({"message":"database offline"})"); });
    BackendClient client(failing.url(), QStringLiteral("anon-key"));
    client.setSessionFilePath(m_sessions.filePath(QStringLiteral("failing.json")));
    LinkedInInboxViewModel unreachable(std::make_unique<TestInboxAccount>(&client, m_user), m_bridge.bridge());
    ConsoleCapture console;
    awaitedVoid(unreachable.checkLinkedInOnboardingStatus());
    EXPECT_EQ(unreachable.inboxSetupState(), InboxSetupCheckState::CheckFailed);
    EXPECT_FALSE(unreachable.inboxSetupError().isEmpty());
    EXPECT_TRUE(console.text().contains(QStringLiteral("❌ Error checking LinkedIn onboarding status: ")));
}

// The whole wizard through its buttons, over the screen that shows it.
TEST_F(InboxSetup, TheWizardCoversTheScreenUntilItsLastStepSaves)
{
    addProfileRow(false);
    LinkedInInboxView screen(model().release());
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(waitFor([&] { return screen.wizard() && screen.wizardHost()->isPresented(); }));
    LinkedInInboxOnboardingView *wizard = screen.wizard();
    LinkedInInboxOnboardingViewModel *steps = wizard->viewModel();
    QPushButton *next = wizard->continueButton();
    EXPECT_FALSE(wizard->backButton()->isVisible());
    next->click();
    ASSERT_EQ(steps->currentStep(), WizardStep::LinkedinAccount);
    EXPECT_FALSE(next->isEnabled());
    wizard->findChild<QPushButton *>(QStringLiteral("wizardSignInButton"))->click();
    ASSERT_TRUE(waitFor([&] { return next->isEnabled(); }));
    next->click();
    QLineEdit *days = wizard->findChild<QLineEdit *>(QStringLiteral("wizardDaysField"));
    ASSERT_NE(days, nullptr);
    days->clear();
    EXPECT_FALSE(next->isEnabled());
    QTest::keyClicks(days, QStringLiteral("30"));
    EXPECT_EQ(steps->inboxProcessingDays(), QStringLiteral("30"));
    for (int step = 0; step < 4; ++step)
        next->click();
    ASSERT_EQ(steps->currentStep(), WizardStep::Completion);
    EXPECT_EQ(next->text(), QStringLiteral("Start Processing"));
    next->click();
    ASSERT_TRUE(waitFor([&] { return screen.viewModel()->inboxSetupState() == InboxSetupCheckState::Completed; }));
    EXPECT_FALSE(screen.wizardHost()->isPresented());
    EXPECT_EQ(profileRow().value("days_inbox_to_process").toInteger(), 30);
    EXPECT_TRUE(profileRow().value("linkedin_onboarding_completed").toBool());
}

} // namespace
