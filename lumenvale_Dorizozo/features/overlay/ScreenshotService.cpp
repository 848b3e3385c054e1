#include "features/overlay/ScreenshotService.h"

#include "features/overlay/ScreenSharingConsent.h"
#include "platform/ConsoleOutput.h"
#include "platform/DelayScale.h"
#include "platform/Permissions.h"
#include "services/matching/AsyncSemaphore.h"
#include "ui/FloatingPanel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QGuiApplication>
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

// One capture at a time: a second one would find the first one's panels already withdrawn
// and see them come back in the middle of its own grab.
AsyncSemaphore &screenshotCaptureGate()
{
    static auto *gate = new AsyncSemaphore(1, QCoreApplication::instance());
    return *gate;
}

// The screen grab, taken while none of our panels is on screen.
QCoro::Task<QImage> grabWithoutOurPanels(ScreenshotService::Grabber grabber)
{
    const AsyncSemaphore::Permit permit = co_await screenshotCaptureGate().acquire();
    FloatingPanel::CaptureWithdrawal withdrawal;
    co_await DelayScale::sleep(ScreenshotService::repaintDelay);
    co_return grabber();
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
    if (image.isNull() || !image.save(&buffer, "JPG", jpegQuality) || jpeg.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(jpeg.toBase64());
}

QCoro::Task<std::optional<QString>> ScreenshotService::captureScreenshot() const
{
    Grabber grabber = m_grabber;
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
    const QImage image = co_await grabWithoutOurPanels(grabber);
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
    printScreenshotLine(QStringLiteral("✅ ScreenshotService: Screenshot captured successfully, base64 length: %1").arg(text->size()));
    co_return text;
}
