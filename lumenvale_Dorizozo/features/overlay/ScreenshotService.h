// Takes the picture of the main screen that goes with a question to the AI service: the
// screen with the area of our own panels blanked, as base64 JPEG text, or nothing. It
// captures only after the user agreed to screen sharing and only in an X11 session.
#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class ScreenshotService
{
public:
    // Grabs the screen; a null image means the capture failed.
    using Grabber = std::function<QImage()>;

    static constexpr int jpegQuality = 70;

    // An empty grabber captures the primary screen, and only in an X11 session.
    explicit ScreenshotService(Grabber grabber = {});

    QCoro::Task<std::optional<QString>> captureScreenshot() const;

    // The JPEG bytes of the image as base64 text, or nothing when it cannot be encoded.
    static std::optional<QString> encodeJpegBase64(const QImage &image);

private:
    Grabber m_grabber;
};
