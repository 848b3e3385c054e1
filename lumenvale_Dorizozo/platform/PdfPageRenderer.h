// Draws the pages of a PDF as PNG images at twice their size in points, on white, away from
// the GUI thread. The scoring engine and the slide labelling both use it, so a slide number
// means the same page in both.
#pragma once

#include <QByteArray>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class PdfPageRenderer
{
public:
    static constexpr double scale = 2.0;

    // The PNG bytes of every page that could be drawn, in page order (a page that fails is left
    // out, and the next takes its place); nothing when the bytes are not a readable PDF.
    // The document is opened and drawn on worker threads.
    static QCoro::Task<std::optional<QList<QByteArray>>> renderPages(QByteArray pdf);

    // The same work on the calling thread.
    static std::optional<QList<QByteArray>> renderPagesNow(const QByteArray &pdf);
};
