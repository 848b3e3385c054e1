// Our panels on a real X server: a panel of a known colour that is on screen is absent from the
// captured picture, Ask gives the question field the keyboard while Live Insights captures the
// screen, and the visibility guard re-shows a panel without taking the active window.
// The checks run in a child copy of this test binary on a private Xvfb, because this process
// draws offscreen (where every window shown becomes the active one).
#include "fakes/FakeAiService.h"
#include "overlay/HideCounter.h"
#include "overlay/XvfbServer.h"
#include "support/RunTask.h"

#include "features/overlay/ChatOverlayWindow.h"
#include "features/overlay/CommandBarAnswerPanel.h"
#include "features/overlay/FrostedCommandBar.h"
#include "features/overlay/FrostedCommandBarViewModel.h"
#include "features/overlay/LiveInsightsOverlay.h"
#include "features/overlay/LiveInsightsViewModel.h"
#include "features/overlay/LiveInsightsWindow.h"
#include "features/overlay/ScreenSharingConsent.h"
#include "features/overlay/ScreenshotService.h"
#include "platform/DelayScale.h"
#include "ui/FloatingPanel.h"
#include "ui/OverlayCard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const char *captureChildVariable = "DORIZOZO_CAPTURE_CHILD";
const QColor capturePanelColour(255, 0, 255);

bool looksLikePanelColour(const QColor &colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() > 200;
}

struct ChildRun
{
    int exitCode = -1;
    QString output;

    bool testsPassed() const { return output.contains(QStringLiteral("[  PASSED  ] 3 tests")); }
    // LeakSanitizer's tracer, which stops the threads for the check at exit, died before the
    // check could say anything: on a loaded machine it now and then reads a dynamic thread-local
    // block of the main thread that the modules of the X connection left stale ("DTLS ... at
    // 0x...b3e-0x...", then "Tracer caught signal 11"). A leak it found says so instead.
    bool leakCheckDied() const
    {
        return output.contains(QStringLiteral("LeakSanitizer has encountered a fatal error"))
            && !output.contains(QStringLiteral("LeakSanitizer: detected memory leaks"));
    }
};

ChildRun runChild(const XvfbServer &server)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(captureChildVariable), QStringLiteral("1"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PanelsOnX11Child.*")});
    if (!child.waitForFinished(60000))
        return {-1, QStringLiteral("the child did not finish within a minute")};
    return {child.exitCode(), QString::fromLocal8Bit(child.readAll())};
}

// The child's tests decide, and its leak check too wherever the check ran: a child whose tests
// passed and whose check died unrun is started again (twice at most), so that a run the check
// could look at decides.
TEST(PanelsOnX11, PassInAChildOnAPrivateServer)
{
    XvfbServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no private X server: " << server.failure().toStdString();
    ChildRun run = runChild(server);
    int restarts = 0;
    for (; restarts < 2 && run.exitCode != 0 && run.testsPassed() && run.leakCheckDied(); ++restarts) {
        std::cerr << "The child's tests passed but its leak check died unrun; starting it again (" << restarts + 1 << " of 2)" << std::endl;
        run = runChild(server);
    }
    // Counted in the test's record, so that a rising rate of restarts shows before it fails a run.
    RecordProperty("leak_check_restarts", restarts);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.testsPassed()) << run.output.toStdString();
}

TEST(PanelsOnX11Child, ThePictureHoldsTheScreenWithoutOurPanel)
{
    if (qEnvironmentVariableIsEmpty(captureChildVariable))
        GTEST_SKIP() << "runs only in the child on Xvfb";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DelayScale::setFactor(1.0);
    ScreenSharingConsent::setGranted(true);

    FloatingPanel panel(QSize(200, 120));
    auto *layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new OverlayCard(OverlayCard::Look{capturePanelColour, capturePanelColour, capturePanelColour, 1, 4}, &panel);
    layout->addWidget(card);
    panel.addCard(card);
    panel.move(100, 100);
    panel.present(false);
    const QPoint middle(200, 160);
    ASSERT_TRUE(waitFor([&] {
        return looksLikePanelColour(QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(middle));
    })) << "the panel is on screen before the capture";

    const auto text = runTask(ScreenshotService().captureScreenshot());
    ASSERT_TRUE(text && *text) << "the capture worked";
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromBase64(text->value().toLatin1()), "JPG"));
    EXPECT_EQ(picture.size(), QGuiApplication::primaryScreen()->geometry().size());
    EXPECT_FALSE(looksLikePanelColour(picture.pixelColor(middle))) << "our panel is not in the picture";
    EXPECT_TRUE(panel.isVisible()) << "and it stayed on screen";
    ScreenSharingConsent::setGranted(false);
}

TEST(PanelsOnX11Child, AskGivesTheEmptyFieldTheKeyboardWhileLiveInsightsLooksAtTheScreen)
{
    if (qEnvironmentVariableIsEmpty(captureChildVariable))
        GTEST_SKIP() << "runs only in the child on Xvfb";
    DelayScale::setFactor(1.0);
    ScreenSharingConsent::setGranted(true);
    FakeAiService fake;
    fake.enqueue(FakeAiService::chatToolCall(QStringLiteral("generate_live_suggestions"), QStringLiteral(R"({"suggestions": [
        {"id": "1", "icon": "lightbulb", "title": "What is missing on this slide?", "type": "question"}]})")));
    LiveInsightsViewModel suggestions{LiveInsightsAgent(fake.serviceFactory())};
    LiveInsightsWindow insights(new LiveInsightsOverlay(&suggestions));
    ChatOverlayWindow *chat = nullptr;
    FrostedCommandBarViewModel::Environment environment;
    environment.showPanel = [&chat](bool activate) { chat->show(activate); };
    environment.showLiveInsights = [&insights](bool shown) { shown ? insights.show() : insights.hide(); };
    auto *bar = new FrostedCommandBar(new FrostedCommandBarViewModel(environment));
    ChatOverlayWindow window(bar);
    chat = &window;

    // The hot key brings the bar up with the keyboard; the founder clicks Ask.
    window.show(true);
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; })) << "the bar has the keyboard";
    const HideCounter barBlinks(&window);
    const HideCounter insightsBlinks(&insights);
    auto *ask = window.findChild<QWidget *>(QStringLiteral("askButton"));
    ASSERT_TRUE(ask);
    QTest::mouseClick(ask, Qt::LeftButton);

    ASSERT_TRUE(waitFor([&] { return !fake.requests().isEmpty(); })) << "Live Insights sent the screen";
    ASSERT_TRUE(waitFor([&] { return !suggestions.isAnalyzing(); }));
    QPlainTextEdit *field = bar->answerPanel()->questionField();
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; })) << "the question field has the keyboard";
    EXPECT_TRUE(field->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(insights.isVisible());
    EXPECT_EQ(barBlinks.hides(), 0) << "the command bar never left the screen";
    EXPECT_EQ(insightsBlinks.hides(), 0) << "nor did Live Insights";
    ASSERT_EQ(suggestions.suggestions().size(), 1);
    EXPECT_EQ(suggestions.suggestions().constFirst().title, QStringLiteral("What is missing on this slide?"));
    ScreenSharingConsent::setGranted(false);
}

TEST(PanelsOnX11Child, TheGuardReshowsAPanelWithoutTakingTheActiveWindow)
{
    if (qEnvironmentVariableIsEmpty(captureChildVariable))
        GTEST_SKIP() << "runs only in the child on Xvfb";
    DelayScale::setFactor(0.05);
    QWidget other;
    other.setGeometry(500, 400, 200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &other; })) << "the other window is active";

    FloatingPanel panel(QSize(200, 120));
    panel.defendVisibility(std::chrono::milliseconds(1000));
    panel.present(false);
    panel.QWidget::setVisible(false);
    ASSERT_TRUE(waitFor([&] { return panel.isVisible(); })) << "the guard brought the panel back";
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activeWindow(), &other);
    DelayScale::setFactor(1.0);
}

} // namespace
