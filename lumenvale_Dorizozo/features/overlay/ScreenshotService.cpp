/*
 * Runs a capture as a chain of steps: consent, session check, grab, blanking of our panels, JPEG
 * encoding. A step that fails prints a line and ends the chain with an empty result. A grabber
 * passed to the constructor skips the session check but not the consent.
 */
#include "features/overlay/ScreenshotService.h"

#include "features/overlay/ScreenSharingConsent.h"
#include "platform/ConsoleOutput.h"
#include "platform/Permissions.h"
#include "ui/FloatingPanel.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

namespace {

void printScreenshotLine(const QString &line)
{
    ConsoleOutput::printLine(line);
}

// The primary screen as the X server shows it, or a null image.
QImage grabPrimaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        printScreenshotLine(QStringLiteral("❌ ScreenshotService: No main screen found"));
        return {};
    }
    const QRect frame = screen->geometry();
    printScreenshotLine(QStringLiteral("📸 ScreenshotService: Capturing screen with frame: (%1, %2, %3, %4)")
                            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
    return screen->grabWindow(0).toImage();
}

// Our panels stay on screen during the grab: hiding them would make them blink and drop the
// keyboard focus the founder just asked for. The picture shows their area blank instead.
QImage blankOurPanels(QImage picture)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRegion panels = FloatingPanel::screenAreaOfVisiblePanels();
    // A null picture is passed through, so that captureScreenshot() reports the failure. With no
    // panel on screen there is nothing to blank.
    if (!screen || picture.isNull() || panels.isEmpty())
        return picture;
    const QRect frame = screen->geometry();
    QPainter painter(&picture);
    painter.scale(double(picture.width()) / frame.width(), double(picture.height()) / frame.height());
    // The panels' rectangles count from the desktop's origin, the picture from the screen's
    // corner. On a screen that begins at x 1920, a panel at x 2000 is drawn at 80, before scaling.
    painter.translate(-frame.topLeft());
    for (const QRect &rect : panels)
        painter.fillRect(rect, Qt::black);
    return picture;
}

} // namespace

ScreenshotService::ScreenshotService(Grabber grabber)
    : m_grabber(std::move(grabber))
{
}

std::optional<QString> ScreenshotService::encodeJpegBase64(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A null image, a failed save and an empty result all end the same way, so a returned text is
    // never empty.
    if (image.isNull() || !image.save(&buffer, "JPG", jpegQuality) || jpeg.isEmpty())
        return std::nullopt;
    // Base64 is plain ASCII, so the conversion from Latin-1 loses nothing.
    return QString::fromLatin1(jpeg.toBase64());
}

QCoro::Task<std::optional<QString>> ScreenshotService::captureScreenshot() const
{
    // The local copy can take the default grabber although the method is const. Nothing after the
    // co_await reads a member, and encodeJpegBase64() is static, so keep it so if the service may
    // go away during the encoding.
    Grabber grabber = m_grabber;
    // Read at each call and before any grab, so a withdrawn consent holds from the next capture
    // on.
    if (!ScreenSharingConsent::isGranted()) {
        printScreenshotLine(QStringLiteral("⚠️ ScreenshotService: Screen sharing is off, nothing captured"));
        co_return std::nullopt;
    }
    if (!grabber) {
        if (const QString problem = Permissions::x11SessionProblem(); !problem.isEmpty()) {
            printScreenshotLine(QStringLiteral("❌ ScreenshotService: Screen capture needs an X11 session: ") + problem);
            co_return std::nullopt;
        }
        grabber = grabPrimaryScreen;
    }
    // The panels' area is read right after the grab, with no co_await between, so that the blanked
    // places match the picture. Both steps use the screen and widgets and belong on the
    // interface's thread.
    const QImage image = blankOurPanels(grabber());
    if (image.isNull()) {
        printScreenshotLine(QStringLiteral("❌ ScreenshotService: Failed to create CGImage"));
        co_return std::nullopt;
    }
    // Encoding a full screen takes long enough to stall the interface: it runs on a worker.
    const std::optional<QString> text = co_await QtConcurrent::run(&ScreenshotService::encodeJpegBase64, image);
    if (!text) {
        printScreenshotLine(QStringLiteral("❌ ScreenshotService: Failed to get JPEG representation"));
        printScreenshotLine(QStringLiteral("❌ ScreenshotService: Failed to convert image to base64"));
        co_return std::nullopt;
    }
    // Base64 makes four characters of three bytes: a JPEG of 300000 bytes prints a length of
    // 400000.
    printScreenshotLine(QStringLiteral("✅ ScreenshotService: Screenshot captured successfully, base64 length: %1").arg(text->size()));
    co_return text;
}
