/*
 * Checks how the delegate sizes, shows and restores a window, and when it requests the search
 * indexes. Delays run through a scale factor shared by the process, which the fixture shortens and
 * then resets. Where the delegate's state cannot be read directly, the tests look at what it
 * prints. The sign-in session is shared as well, so the index test signs out before launching and
 * again at the end.
 */
#include "app/AppDelegate.h"
#include "app/MainWindow.h"

#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "support/SessionHelpers.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>


namespace {

class AppDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override { DelayScale::setFactor(1.0); }
};

TEST_F(AppDelegateTest, LaunchGivesTheWindowItsLimitsAndReactivationRestoresAMinimisedWindow)
{
    MainWindow window;
    // Set to something else first, so that 800 by 600 can only come from the delegate.
    window.setMinimumSize(100, 100);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching(&window);
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_TRUE(window.isVisible());

    window.showMinimized();
    window.setMinimumSize(100, 100);
    delegate.applicationDidBecomeActive();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
}

TEST_F(AppDelegateTest, WithoutAWindowTheLaunchSetsNothingUp)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching(nullptr);
    delegate.applicationDidBecomeActive();
    // No termination observer either: the announcement reaches nobody in the delegate.
    testing::internal::CaptureStdout();
    NotificationCenter::shared().post(QStringLiteral("AppWillTerminate"));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Received app termination notification"), std::string::npos);
}

TEST_F(AppDelegateTest, SearchIndexesAreRequestedOnceSomeoneIsSignedIn)
{
    SessionHelpers::signOut();
    MainWindow window;
    AppDelegate delegate;
    ConsoleCapture console;
    delegate.applicationDidFinishLaunching(&window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(console.text().contains(QStringLiteral("Creating performance indexes")));

    ASSERT_TRUE(SessionHelpers::signUpFresh());
    // Either outcome ends the wait, so an error is reported at once by the check below instead of
    // as a timeout.
    const bool finished = waitFor([&] {
        const QString text = console.text();
        return text.contains(QStringLiteral("Performance indexes created successfully"))
               || text.contains(QStringLiteral("Error creating performance indexes"));
    });
    SessionHelpers::signOut();
    // A second sign-in gives the delegate the chance to repeat the request, which the last check
    // rules out.
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    SessionHelpers::signOut();

    const std::string printed = console.text().toStdString();
    ASSERT_TRUE(finished) << printed;
    EXPECT_EQ(printed.find("Error creating performance indexes"), std::string::npos) << printed;
    // Once per launch, not once per sign-in.
    const auto creating = printed.find("Creating performance indexes");
    EXPECT_EQ(printed.find("Creating performance indexes", creating + 1), std::string::npos);
}

} // namespace
