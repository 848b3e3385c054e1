// The LinkedIn Inbox set-up wizard after the founder filled the settings' inbox pages: it opens on
// what the settings stored, and completing it through its buttons keeps every column the settings
// wrote, changing only what the founder changed in the wizard.
#include "SettingsTestSupport.h"

#include "features/inbox/LinkedInInboxOnboardingView.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "platform/DelayScale.h"
#include "support/RunTask.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

using WizardStep = LinkedInInboxOnboardingStep;

// A wizard run: the days the founder types over the stored ones on its history step, if any.
struct WizardCase
{
    const char *testName;
    friend void PrintTo(const WizardCase &c, std::ostream *out) { *out << c.testName; }
    std::optional<QString> daysTyped;
};

class InboxSetupAfterSettingsTest : public SettingsShellFixture, public ::testing::WithParamInterface<WizardCase>
{
protected:
    void SetUp() override
    {
        SettingsShellFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The wizard's sign-in countdown.
        DelayScale::setFactor(0.01);
        showShell();
    }
    void TearDown() override
    {
        DelayScale::setFactor(1.0);
        SettingsShellFixture::TearDown();
    }

    static void typeInto(QWidget *editor, const QString &text)
    {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    // The settings' Inbox Settings and Inbox Knowledge Base pages filled as the founder fills
    // them, and saved by closing the window.
    void fillInboxPagesInSettings()
    {
        ProfileView *settings = openFromSidebar();
        ASSERT_NE(settings, nullptr);
        QWidget *page = openPage(settings, QStringLiteral("Inbox Settings"));
        ASSERT_TRUE(waitFor([&] { return !store(settings)->isLoading() && stepTitles(page).size() == 2; }));
        retype(fieldNamed(page, QStringLiteral("Days of Inbox History to Process")), QStringLiteral("30"));
        typeInto(page->findChild<QTextEdit *>(QStringLiteral("inboxDraftContext")), QStringLiteral("Sign off as Ana."));
        retype(stepTitles(page).at(0), QStringLiteral("Hello note"));
        backToMenu(settings);
        page = openPage(settings, QStringLiteral("Inbox Knowledge Base"));
        ASSERT_NE(page, nullptr);
        page->findChild<QAbstractButton *>(QStringLiteral("addQAItem"))->click();
        typeInto(page->findChild<QPlainTextEdit *>(QStringLiteral("qaQuestion")), QStringLiteral("What is your runway?"));
        typeInto(page->findChild<QPlainTextEdit *>(QStringLiteral("qaAnswer")), QStringLiteral("Eighteen months."));
        closeSettings(settings);
        ASSERT_TRUE(waitUntilClosed());
        ASSERT_EQ(stored("days_inbox_to_process"), QStringLiteral("30"));
        ASSERT_TRUE(stored("knowledge_base_qa").contains(QStringLiteral("Eighteen months.")));
    }

    LinkedInInboxOnboardingView *openWizard()
    {
        open(QStringLiteral("LinkedIn Inbox"));
        auto *screen = shown<LinkedInInboxView>();
        if (!screen || !waitFor([&] { return screen->wizard() && screen->wizardHost()->isPresented(); }))
            return nullptr;
        LinkedInInboxOnboardingView *wizard = screen->wizard();
        if (!waitFor([&] { return wizard->viewModel()->hasOpenedStoredSettings() && wizard->continueButton()->isEnabled(); }))
            return nullptr;
        return wizard;
    }
};

TEST_P(InboxSetupAfterSettingsTest, TheWizardOpensOnWhatTheSettingsStoredAndKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(fillInboxPagesInSettings());
    const QStringList settingsColumns{QStringLiteral("knowledge_base_qa"), QStringLiteral("inbox_draft_context"),
                                      QStringLiteral("linkedin_connection_request_template"), QStringLiteral("linkedin_cold_outreach_template"),
                                      QStringLiteral("days_inbox_to_process")};
    QHash<QString, QString> before;
    for (const QString &column : settingsColumns)
        before.insert(column, stored(column.toLatin1().constData()));

    LinkedInInboxOnboardingView *wizard = openWizard();
    ASSERT_NE(wizard, nullptr);
    QPushButton *next = wizard->continueButton();
    next->click();
    ASSERT_EQ(wizard->viewModel()->currentStep(), WizardStep::LinkedinAccount);
    wizard->findChild<QPushButton *>(QStringLiteral("wizardSignInButton"))->click();
    ASSERT_TRUE(waitFor([&] { return next->isEnabled(); }));
    next->click();

    auto *days = wizard->findChild<QLineEdit *>(QStringLiteral("wizardDaysField"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->text(), QStringLiteral("30"));
    if (GetParam().daysTyped)
        retype(days, *GetParam().daysTyped);
    next->click();
    ASSERT_EQ(wizard->viewModel()->currentStep(), WizardStep::MessageSequence);
    const QList<QLineEdit *> titles = stepTitles(wizard->stepContent());
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles.at(0)->text(), QStringLiteral("Hello note"));
    next->click();
    auto *context = wizard->findChild<QPlainTextEdit *>(QStringLiteral("wizardContextEditor"));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->toPlainText(), QStringLiteral("Sign off as Ana."));
    next->click();
    auto *answer = wizard->findChild<QPlainTextEdit *>(QStringLiteral("qaAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->toPlainText(), QStringLiteral("Eighteen months."));
    next->click();
    ASSERT_EQ(wizard->viewModel()->currentStep(), WizardStep::Completion);
    next->click();

    auto *screen = shown<LinkedInInboxView>();
    ASSERT_TRUE(waitFor([&] { return screen->viewModel()->inboxSetupState() == LinkedInInboxViewModel::InboxSetupState::Completed; }))
        << wizard->viewModel()->errorMessage().toStdString();
    EXPECT_TRUE(profileRow().value(QStringLiteral("linkedin_onboarding_completed")).toBool());
    QHash<QString, QString> expected = before;
    if (GetParam().daysTyped)
        expected.insert(QStringLiteral("days_inbox_to_process"), *GetParam().daysTyped);
    for (const QString &column : settingsColumns)
        EXPECT_EQ(stored(column.toLatin1().constData()), expected.value(column)) << column.toStdString();
    EXPECT_EQ(storedTitle(0), QStringLiteral("Hello note"));
}

INSTANTIATE_TEST_SUITE_P(WizardRuns, InboxSetupAfterSettingsTest,
                         ::testing::Values(WizardCase{"LeftAsOpened", std::nullopt}, WizardCase{"DaysChangedInTheWizard", QStringLiteral("14")}),
                         [](const ::testing::TestParamInfo<WizardCase> &info) { return std::string(info.param.testName); });

} // namespace
