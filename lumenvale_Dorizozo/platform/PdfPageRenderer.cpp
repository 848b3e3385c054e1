#include "platform/PdfPageRenderer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

// One worker's share of a deck: its own document over the shared bytes, so pages can be drawn
// and encoded on several threads at once.
struct PdfPageRange
{
    QByteArray pdf;
    int first = 0;
    int last = 0; // exclusive
};

struct PdfPageImages
{
    bool opened = false;
    int pageCount = 0;
    QList<QByteArray> pngs; // empty entries stand for pages that could not be drawn
};

bool openPdfDocument(QPdfDocument &document, QBuffer &buffer)
{
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready && document.error() == QPdfDocument::Error::None;
}

QByteArray pngOfPdfPage(QPdfDocument &document, int page)
{
    const QSizeF points = document.pagePointSize(page);
    const QSize pixels(int(points.width() * PdfPageRenderer::scale), int(points.height() * PdfPageRenderer::scale));
    if (pixels.isEmpty())
        return {};
    const QImage drawn = document.render(page, pixels);
    if (drawn.isNull())
        return {};
    // Slides that paint no background would be unreadable on a dark card and for the AI.
    QImage onWhite(pixels, QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, drawn);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!onWhite.save(&out, "PNG"))
        return {};
    return png;
}

PdfPageImages pdfPageRangeImages(const PdfPageRange &range)
{
    PdfPageImages images;
    QByteArray bytes = range.pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    images.opened = openPdfDocument(document, buffer);
    if (!images.opened)
        return images;
    images.pageCount = document.pageCount();
    const int last = range.last < 0 ? images.pageCount : std::min(range.last, images.pageCount);
    for (int page = range.first; page < last; ++page)
        images.pngs.append(pngOfPdfPage(document, page));
    return images;
}

std::optional<QList<QByteArray>> keptPdfPages(const QList<PdfPageImages> &parts)
{
    QList<QByteArray> pages;
    for (const PdfPageImages &part : parts) {
        if (!part.opened)
            return std::nullopt;
        for (const QByteArray &png : part.pngs) {
            if (!png.isEmpty())
                pages.append(png);
        }
    }
    return pages;
}

// Splits the pages among the worker threads; the document's page count comes from a first,
// cheap open on the calling (worker) thread.
std::optional<QList<QByteArray>> renderPdfInParallel(const QByteArray &pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    if (!openPdfDocument(document, buffer))
        return std::nullopt;
    const int pageCount = document.pageCount();
    document.close();
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    const int perWorker = std::max(1, (pageCount + workers - 1) / workers);
    QList<PdfPageRange> ranges;
    for (int first = 0; first < pageCount; first += perWorker)
        ranges.append({pdf, first, std::min(first + perWorker, pageCount)});
    if (ranges.isEmpty())
        return QList<QByteArray>();
    return keptPdfPages(QtConcurrent::blockingMapped(ranges, pdfPageRangeImages));
}

} // namespace

std::optional<QList<QByteArray>> PdfPageRenderer::renderPagesNow(const QByteArray &pdf)
{
    return keptPdfPages({pdfPageRangeImages({pdf, 0, -1})});
}

QCoro::Task<std::optional<QList<QByteArray>>> PdfPageRenderer::renderPages(QByteArray pdf)
{
    co_return co_await QtConcurrent::run(renderPdfInParallel, pdf);
}
