// Global hot keys: reading combinations from settings text, and real grabs on a private Xvfb
// server: a grab is held against a second client, a combination held elsewhere is reported
// and the process lives on, and the clear key is held only while the command bar shows.
#include "overlay/XvfbServer.h"
#include "support/ConsoleCapture.h"

#include "features/overlay/FrostedCommandBar.h"
#include "features/overlay/GlobalHotkeyService.h"
#include "platform/AppSettings.h"
#include "platform/GlobalHotkeys.h"
#include "ui/OverlayButton.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

struct HotkeyCase
{
    const char *text;
    unsigned long keysym; // NoSymbol when the text must be refused
    unsigned int modifiers;
    const char *problem;  // part of the reason given for a refusal
};

class HotkeyParseTest : public ::testing::TestWithParam<HotkeyCase>
{
};

TEST_P(HotkeyParseTest, ReadsTheCombination)
{
    QString problem;
    const auto combination = GlobalHotkeys::parse(QString::fromUtf8(GetParam().text), &problem);
    if (GetParam().keysym == NoSymbol) {
        EXPECT_FALSE(combination);
        EXPECT_TRUE(problem.contains(QString::fromUtf8(GetParam().problem))) << problem.toStdString();
        return;
    }
    ASSERT_TRUE(combination) << problem.toStdString();
    EXPECT_EQ(combination->keysym, GetParam().keysym);
    EXPECT_EQ(combination->modifiers, GetParam().modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HotkeyParseTest,
    ::testing::Values(HotkeyCase{"Meta+Shift+A", XK_a, Mod4Mask | ShiftMask, ""},
                      HotkeyCase{"Meta+R", XK_r, Mod4Mask, ""},
                      HotkeyCase{" shift+meta+a ", XK_a, Mod4Mask | ShiftMask, ""},
                      HotkeyCase{"Ctrl+Alt+F5", XK_F5, ControlMask | Mod1Mask, ""},
                      HotkeyCase{"Meta+7", XK_7, Mod4Mask, ""},
                      HotkeyCase{"A", NoSymbol, 0, "no modifier"},
                      HotkeyCase{"", NoSymbol, 0, "not one key combination"},
                      HotkeyCase{"Meta+R, Meta+S", NoSymbol, 0, "not one key combination"},
                      HotkeyCase{"Meta+Shift+Bogus", NoSymbol, 0, "not one key combination"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(HotkeyDefaults, NoDefaultIsAControlCombination)
{
    for (const QString &text : {GlobalHotkeyService::defaultAskSequence, GlobalHotkeyService::defaultClearSequence}) {
        QString problem;
        const auto combination = GlobalHotkeys::parse(text, &problem);
        ASSERT_TRUE(combination) << text.toStdString();
        EXPECT_FALSE(combination->modifiers & ControlMask) << text.toStdString();
    }
}

class HotkeyGrabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_server.isRunning())
            GTEST_SKIP() << "no private X server: " << m_server.failure().toStdString();
    }

    // Whether a separate client can take the combination now.
    bool freeForOthers(const QString &sequence)
    {
        GlobalHotkeys other(m_server.display());
        QString problem;
        return other.grab(99, sequence, &problem) == GlobalHotkeys::Outcome::Grabbed;
    }

    XvfbServer m_server;
};

TEST_F(HotkeyGrabTest, AGrabIsHeldAgainstOtherClientsUntilReleased)
{
    GlobalHotkeys hotkeys(m_server.display());
    ASSERT_TRUE(hotkeys.isConnected());
    QString problem;
    ASSERT_EQ(hotkeys.grab(1, QStringLiteral("Meta+Shift+A"), &problem), GlobalHotkeys::Outcome::Grabbed) << problem.toStdString();
    EXPECT_TRUE(hotkeys.isGrabbed(1));

    GlobalHotkeys other(m_server.display());
    QString otherProblem;
    EXPECT_EQ(other.grab(7, QStringLiteral("Meta+Shift+A"), &otherProblem), GlobalHotkeys::Outcome::HeldElsewhere);
    EXPECT_EQ(otherProblem, QStringLiteral("Meta+Shift+A is already taken by another program"));
    EXPECT_FALSE(other.isGrabbed(7));
    EXPECT_TRUE(other.isConnected()) << "the refusal ended neither the connection nor the process";

    hotkeys.release(1);
    EXPECT_TRUE(freeForOthers(QStringLiteral("Meta+Shift+A")));
}

int &lockVariantRefusals()
{
    static int refusals = 0;
    return refusals;
}

TEST_F(HotkeyGrabTest, TheCapsLockAndNumLockVariantsAreHeldToo)
{
    GlobalHotkeys hotkeys(m_server.display());
    QString problem;
    ASSERT_EQ(hotkeys.grab(1, QStringLiteral("Meta+Shift+A"), &problem), GlobalHotkeys::Outcome::Grabbed);
    Display *display = XOpenDisplay(m_server.display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const int keycode = XKeysymToKeycode(display, XK_a);
    lockVariantRefusals() = 0;
    XErrorHandler previous = XSetErrorHandler([](Display *, XErrorEvent *event) {
        if (event->error_code == BadAccess)
            ++lockVariantRefusals();
        return 0;
    });
    for (const unsigned int lock : {unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
        XGrabKey(display, keycode, Mod4Mask | ShiftMask | lock, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    EXPECT_EQ(lockVariantRefusals(), 3);
}

TEST_F(HotkeyGrabTest, TheClearKeyIsHeldOnlyWhileTheBarShows)
{
    int asks = 0;
    int clears = 0;
    ConsoleCapture console;
    GlobalHotkeyService service(new GlobalHotkeys(m_server.display()), {[&] { ++asks; }, [&] { ++clears; }});
    ASSERT_TRUE(service.isAvailable());
    EXPECT_FALSE(freeForOthers(service.askSequence())) << "the ask key is held from the start";
    EXPECT_TRUE(freeForOthers(service.clearSequence())) << "the clear key is left to others while the bar is hidden";

    service.setCommandBarShown(true);
    EXPECT_FALSE(freeForOthers(service.clearSequence()));
    EXPECT_TRUE(console.text().contains(QStringLiteral("✅ Clear response hotkey registered: Meta+R")));

    service.setCommandBarShown(false);
    EXPECT_TRUE(freeForOthers(service.clearSequence()));
    EXPECT_FALSE(freeForOthers(service.askSequence()));
}

TEST_F(HotkeyGrabTest, AKeyHeldElsewhereIsReportedByNameAndTheServiceLives)
{
    GlobalHotkeys squatter(m_server.display());
    QString problem;
    ASSERT_EQ(squatter.grab(1, QStringLiteral("Meta+Shift+A"), &problem), GlobalHotkeys::Outcome::Grabbed);

    ConsoleCapture console;
    GlobalHotkeyService service(new GlobalHotkeys(m_server.display()));
    EXPECT_TRUE(console.text().contains(
        QStringLiteral("Failed to register global hotkey: Meta+Shift+A is already taken by another program")))
        << console.text().toStdString();
    service.setCommandBarShown(true);
    EXPECT_FALSE(freeForOthers(service.clearSequence())) << "the clear key still works";
}

// The Ask button names the ask key the service holds, as the desktop writes it; the founder's
// own setting included, and nothing when another program holds the key.
TEST_F(HotkeyGrabTest, TheAskButtonNamesTheKeyTheServiceHolds)
{
    struct Case
    {
        const char *setting;
        const char *shown;
    };
    for (const Case &keys : {Case{"", "Meta+Shift+A"}, Case{"ctrl+alt+f5", "Ctrl+Alt+F5"}}) {
        qputenv(AppSettings::HotkeyAsk.toUtf8().constData(), keys.setting);
        AppSettings::shared().reload();
        GlobalHotkeyService service(new GlobalHotkeys(m_server.display()));
        FrostedCommandBar bar;
        bar.setAskKeyHint(service.askKeyText());
        const auto *ask = bar.findChild<OverlayButton *>(QStringLiteral("askButton"));
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->look().hint, QString::fromUtf8(keys.shown));
        EXPECT_EQ(ask->look().hint, QKeySequence::fromString(service.askSequence()).toString(QKeySequence::NativeText));
        EXPECT_FALSE(freeForOthers(service.askSequence())) << "the key named is the key held";
    }
    qunsetenv(AppSettings::HotkeyAsk.toUtf8().constData());
    AppSettings::shared().reload();

    GlobalHotkeys squatter(m_server.display());
    QString problem;
    ASSERT_EQ(squatter.grab(1, GlobalHotkeyService::defaultAskSequence, &problem), GlobalHotkeys::Outcome::Grabbed);
    GlobalHotkeyService refused(new GlobalHotkeys(m_server.display()));
    EXPECT_TRUE(refused.askKeyText().isEmpty());
}

TEST(HotkeyServiceTest, OutsideX11NothingIsGrabbedAndOneLineSaysWhy)
{
    ConsoleCapture console;
    GlobalHotkeyService service;
    EXPECT_FALSE(service.isAvailable());
    EXPECT_FALSE(service.unavailableReason().isEmpty());
    EXPECT_EQ(console.text().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(console.text().contains(QStringLiteral("need an X11 session")));
    service.setCommandBarShown(true);
}

} // namespace
