/*
 * Feeds visible frame sizes to the shared screen size manager and checks the scale factors, the
 * change signal, saved window frames and widgets sized through the responsive modifier. The
 * manager keeps its last size between tests, so those that inject a size end with
 * updateScreenSize() to measure the real screen again.
 */
#include "services/infra/ScreenSizeManager.h"
#include "ui/ResponsiveFrameModifier.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct ScaleCase
{
    double width, height;
    double horizontal, vertical, scale;
    bool small;
};

class ScreenScaleTest : public ::testing::TestWithParam<ScaleCase>
{
protected:
    // Runs after each case, even when an expectation failed, so an injected size does not leak
    // into later tests.
    void TearDown() override { ScreenSizeManager::shared().updateScreenSize(); }
};

TEST_P(ScreenScaleTest, FactorsFollowTheVisibleFrame)
{
    const ScaleCase &c = GetParam();
    ScreenSizeManager &manager = ScreenSizeManager::shared();
    manager.applyVisibleFrameSize(QSizeF(c.width, c.height));
    EXPECT_EQ(manager.currentScreenSize(), QSizeF(c.width, c.height));
    EXPECT_NEAR(manager.horizontalScaleFactor(), c.horizontal, 1e-9);
    EXPECT_NEAR(manager.verticalScaleFactor(), c.vertical, 1e-9);
    EXPECT_NEAR(manager.scaleFactor(), c.scale, 1e-9);
    EXPECT_EQ(manager.isSmallScreen(), c.small);
}

// The factors are width / 1200 and height / 800, capped at 1, and the overall factor is the
// smaller one. For 1024 x 640 that is 0.853 and 0.8, so 0.8. A height of 500 would give 0.625 but
// is held at 0.75. Width 1023 is small while 1024 x 768 is not, and 1024 x 640 is small because of
// its height.
INSTANTIATE_TEST_SUITE_P(Frames, ScreenScaleTest,
                         ::testing::Values(ScaleCase{1440, 875, 1.0, 1.0, 1.0, false},
                                           ScaleCase{1024, 640, 1024.0 / 1200, 0.8, 0.8, true},
                                           ScaleCase{1024, 768, 1024.0 / 1200, 0.96, 1024.0 / 1200, false},
                                           ScaleCase{800, 500, 2.0 / 3, 0.75, 2.0 / 3, true},
                                           ScaleCase{3000, 2000, 1.0, 1.0, 1.0, false},
                                           ScaleCase{1023, 900, 1023.0 / 1200, 1.0, 1023.0 / 1200, true}));

TEST(ScreenSizeManagerTest, EveryRunNotifiesEvenWithoutChange)
{
    ScreenSizeManager &manager = ScreenSizeManager::shared();
    manager.applyVisibleFrameSize(QSizeF(1440, 875));
    // The spy is attached after the first call, so its count of 1 belongs to the second call,
    // which passes the same size.
    QSignalSpy spy(&manager, &ScreenSizeManager::scaleFactorChanged);
    manager.applyVisibleFrameSize(QSizeF(1440, 875));
    EXPECT_EQ(spy.count(), 1);
    manager.updateScreenSize();
}

TEST(ScreenSizeManagerTest, NoScreenLeavesEverythingAsItWas)
{
    ScreenSizeManager &manager = ScreenSizeManager::shared();
    manager.applyVisibleFrameSize(QSizeF(1024, 640));
    // An empty optional stands for having no screen; the size and factors from the 1024 x 640 call
    // must survive it.
    manager.applyVisibleFrameSize(std::nullopt);
    EXPECT_EQ(manager.currentScreenSize(), QSizeF(1024, 640));
    EXPECT_NEAR(manager.verticalScaleFactor(), 0.8, 1e-9);
    manager.updateScreenSize();
}

TEST(ScreenSizeManagerTest, WindowFramesNeedAKeyWindowAndKeepTheLatest)
{
    ScreenSizeManager &manager = ScreenSizeManager::shared();
    // With no active window there is no frame to store, so the name must not appear in the map
    // either.
    manager.saveWindowFrame(QStringLiteral("NoWindow"));
    EXPECT_FALSE(manager.savedWindowFrames().contains(QStringLiteral("NoWindow")));

    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    // Saving and restoring act on the active window, so the test makes its own window active and
    // asserts that before going on.
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    manager.saveWindowFrame(QStringLiteral("ProfileView"));
    window.setGeometry(120, 130, 500, 350);
    manager.saveWindowFrame(QStringLiteral("ProfileView"));
    EXPECT_EQ(manager.savedWindowFrames().value(QStringLiteral("ProfileView")), QRect(120, 130, 500, 350));
    EXPECT_TRUE(manager.suppressWindowPositionReset().value(QStringLiteral("ProfileView")));

    // The window is moved away first, so an unknown name can be seen to leave it alone and a known
    // one to bring back the second saved frame.
    window.setGeometry(10, 20, 300, 200);
    manager.restoreWindowFrame(QStringLiteral("NeverSaved"));
    EXPECT_EQ(window.geometry(), QRect(10, 20, 300, 200));
    manager.restoreWindowFrame(QStringLiteral("ProfileView"));
    EXPECT_EQ(window.geometry(), QRect(120, 130, 500, 350));

    manager.maximizeKeyWindow();
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());
}

TEST(ResponsiveFrameModifierTest, ScalesDesignSizesAndFollowsTheScreen)
{
    ScreenSizeManager &manager = ScreenSizeManager::shared();
    manager.applyVisibleFrameSize(QSizeF(1024, 600));
    QWidget both;
    // Width and height use their own factors: 1000 x 1024 / 1200 is 853.3, cut to 853, and 800 x
    // 0.75 is 600. Minimum and maximum are equal, which fixes the size.
    ResponsiveFrameModifier::apply(&both, 1000, 800);
    EXPECT_EQ(both.minimumSize(), QSize(853, 600));
    EXPECT_EQ(both.maximumSize(), QSize(853, 600));

    QWidget heightOnly;
    heightOnly.setMinimumWidth(10);
    ResponsiveFrameModifier::apply(&heightOnly, std::nullopt, 800);
    EXPECT_EQ(heightOnly.maximumHeight(), 600);
    // QWIDGETSIZE_MAX is Qt's default maximum, so an absent design width must leave the width
    // unlimited.
    EXPECT_EQ(heightOnly.maximumWidth(), QWIDGETSIZE_MAX);

    // Both factors reach 1.0 here, and the widget must return to its design size without a second
    // apply call.
    manager.applyVisibleFrameSize(QSizeF(1440, 900));
    EXPECT_EQ(both.maximumSize(), QSize(1000, 800));
    manager.updateScreenSize();
}

} // namespace
