// The system-log latch: locked without a configured code, refused for anything but the exact
// code, open for the rest of the window's life once the code was right.
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SystemLogsPopupView.h"
#include "platform/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The access code comes from the process environment, which outlives a single test. TearDown
// removes it, so a code set by one test, or by a case that stopped early, cannot decide the next.
class SystemLogsTest : public ::testing::Test
{
protected:
    void TearDown() override { qunsetenv("DORIZOZO_LOG_ACCESS_CODE"); }

    // Submits the code both ways the popup offers, with Return and then with the button, so a
    // refusal has to hold for both. It checks nothing itself; the caller reads the outcome from
    // the window and the popup.
    static void tryCode(SystemLogsPopupView &popup, const QString &code)
    {
        auto *field = popup.findChild<QLineEdit *>(QStringLiteral("logsCodeField"));
        // A popup starts with whatever its window kept of earlier typing, so leftovers would be
        // joined to the code without this.
        field->clear();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        // click() acts on the button directly and needs no mouse position, which suits a popup
        // that is never shown.
        popup.findChild<QPushButton *>(QStringLiteral("logsUnlockButton"))->click();
    }
};

TEST_F(SystemLogsTest, OnlyTheExactConfiguredCodeOpensTheLogs)
{
    struct Case
    {
        const char *name;
        QByteArray configured;
        QString typed;
        bool opens;
    };
    const QList<Case> cases = {
        {"no code configured", QByteArray(), QString(), false},
        {"wrong code", "harbour-9", QStringLiteral("harbour-8"), false},
        {"trailing blank", "harbour-9", QStringLiteral("harbour-9 "), false},
        {"other letter case", "harbour-9", QStringLiteral("HARBOUR-9"), false},
        {"right code", "harbour-9", QStringLiteral("harbour-9"), true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        if (test.configured.isEmpty())
            qunsetenv("DORIZOZO_LOG_ACCESS_CODE");
        else
            qputenv("DORIZOZO_LOG_ACCESS_CODE", test.configured);
        // A fresh window for each case: being unlocked belongs to the window, so sharing one would
        // let a success carry over.
        ProfileWindowViewModel window;
        SystemLogsPopupView popup(&window);
        auto *notice = popup.findChild<QLabel *>(QStringLiteral("systemLogsNotice"));
        EXPECT_EQ(notice->text(), test.configured.isEmpty() ? SystemLogsPopupView::notSetUpText() : QStringLiteral("System logs are protected"));
        tryCode(popup, test.typed);
        EXPECT_EQ(window.logsUnlocked(), test.opens);
        // The typed text is gone after a refusal as well as after a success.
        EXPECT_TRUE(window.logsPassword().isEmpty());
        EXPECT_EQ(popup.findChild<QStackedWidget *>(QStringLiteral("systemLogsBody"))->currentIndex(), test.opens ? 1 : 0);
        if (test.opens) {
            // No code is typed here, so page 1 can come only from the window's own state.
            SystemLogsPopupView reopened(&window);
            EXPECT_EQ(reopened.findChild<QStackedWidget *>(QStringLiteral("systemLogsBody"))->currentIndex(), 1) << "open for the rest of the window's life";
        }
    }
    EXPECT_TRUE(SystemLogsPopupView::notSetUpText().contains(QStringLiteral("DORIZOZO_LOG_ACCESS_CODE")));
    EXPECT_TRUE(AppSettings::isSecret(AppSettings::LogAccessCode));
}

TEST_F(SystemLogsTest, ATypedCodeStaysWhileTheWindowLives)
{
    qputenv("DORIZOZO_LOG_ACCESS_CODE", "harbour-9");
    ProfileWindowViewModel window;
    {
        SystemLogsPopupView popup(&window);
        QTest::keyClicks(popup.findChild<QLineEdit *>(QStringLiteral("logsCodeField")), QStringLiteral("harb"));
    }
    // The first popup was destroyed with its block, so "harb" can come back only through the
    // window.
    SystemLogsPopupView reopened(&window);
    EXPECT_EQ(reopened.findChild<QLineEdit *>(QStringLiteral("logsCodeField"))->text(), QStringLiteral("harb"));
    EXPECT_EQ(ProfileWindowViewModel().logsPassword(), QString()) << "a new window starts empty";
}

} // namespace
