// Our panels on a real X server: a panel of a known colour that is on screen is absent from the
// captured picture, and the visibility guard re-shows a panel without taking the active window.
// The checks run in a child copy of this test binary on a private Xvfb, because this process
// draws offscreen (where every window shown becomes the active one).
#include "overlay/XvfbServer.h"
#include "support/RunTask.h"

#include "features/overlay/ScreenSharingConsent.h"
#include "features/overlay/ScreenshotService.h"
#include "platform/DelayScale.h"
#include "ui/FloatingPanel.h"
#include "ui/OverlayCard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const char *captureChildVariable = "DORIZOZO_CAPTURE_CHILD";
const QColor capturePanelColour(255, 0, 255);

bool looksLikePanelColour(const QColor &colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() > 200;
}

TEST(PanelsOnX11, PassInAChildOnAPrivateServer)
{
    XvfbServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no private X server: " << server.failure().toStdString();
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
    ASSERT_TRUE(child.waitForFinished(60000)) << "the child finished";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << output.toStdString();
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
    panel.addCard(card, 4);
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
    EXPECT_TRUE(panel.isVisible()) << "and it is back on screen";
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
