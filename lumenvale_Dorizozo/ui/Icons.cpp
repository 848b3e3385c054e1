/*
 * Turns an icon name, a size and a colour into a tinted picture rendered from an SVG resource. A
 * QIcon from named() carries only the name and colour; its engine learns the size when asked to
 * paint and goes through pixmap() to image(), where the drawing happens. image() looks in a cache
 * shared by all icons, and on a miss renders, tints and stores the result.
 */
#include "ui/Icons.h"

#include "platform/SystemLog.h"

#include <QCache>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

// The icons live in a static library, whose resources the linker keeps only when referenced.
static void ensureIconResources()
{
    // The static initialiser runs once, however often this is called. Q_INIT_RESOURCE cannot be
    // used inside a namespace, so this function must stay at global scope.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

QString cacheKey(const QString &name, const QSize &size, const QColor &color)
{
    // For example "star.fill@12x12#ffe4865e". The colour includes its alpha, so a faded variant
    // gets an entry of its own.
    return QStringLiteral("%1@%2x%3#%4").arg(name).arg(size.width()).arg(size.height()).arg(color.rgba(), 8, 16);
}

QCache<QString, QImage> &iconsImageCache()
{
    // image() inserts each entry at cost 1, so the limit counts images, not bytes; beyond 2000 the
    // least recently used go. Nothing locks the cache, so its callers must share one thread.
    static QCache<QString, QImage> cache(2000);
    return cache;
}

// Black ink keeps its coverage, white becomes transparent, so the drawing can be tinted freely.
void tintByLuminance(QImage &image, const QColor &color)
{
    const int red = color.red(), green = color.green(), blue = color.blue(), alpha = color.alpha();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = qUnpremultiply(line[x]);
            const int coverage = qAlpha(pixel);
            if (coverage == 0)
                continue;
            const int luminance = (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
            // Ink is coverage times darkness times the tint's alpha. Fully covered grey of
            // luminance 128 gives 255 * 127 / 255 = 127, and a tint alpha of 102 lowers that to
            // 50. The image must be 32-bit premultiplied, as the pixels are read and written in
            // that form.
            const int ink = coverage * (255 - luminance) / 255 * alpha / 255;
            line[x] = qPremultiply(qRgba(red, green, blue, ink));
        }
    }
}

class TintedIconEngine : public QIconEngine
{
public:
    TintedIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(std::move(color))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Rendering at the device's ratio gives a pixel for each screen pixel, so icons stay sharp
        // on high-density displays.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmapFor(rect.size(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmapFor(size, mode, state, 1.0);
    }

    QIconEngine *clone() const override { return new TintedIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("TintedIconEngine"); }

private:
    QPixmap pixmapFor(const QSize &size, QIcon::Mode mode, QIcon::State, qreal ratio) const
    {
        QColor color = m_color;
        // An opaque colour drops from alpha 255 to 102; the other modes and both states look the
        // same.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        return Icons::pixmap(m_name, size, color, ratio);
    }

    QString m_name;
    QColor m_color;
};

} // namespace

QString Icons::resourcePath(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

bool Icons::exists(const QString &name)
{
    // The resources must be registered before the lookup, or the file would not be found.
    ensureIconResources();
    return QFile::exists(resourcePath(name));
}

QIcon Icons::named(const QString &name, const QColor &color)
{
    return QIcon(new TintedIconEngine(name, color));
}

QImage Icons::image(const QString &name, const QSize &size, const QColor &color)
{
    if (size.isEmpty())
        return {};
    const QString key = cacheKey(name, size, color);
    if (const QImage *cached = iconsImageCache().object(key))
        return *cached;

    QString source = name;
    if (!exists(name)) {
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            Logger(QStringLiteral("com.lumenvale.dorizozo"), QStringLiteral("Icons"))
                .error(QStringLiteral("No icon named '%1': showing the placeholder").arg(name));
        }
        source = fallbackName();
    }
    QSvgRenderer renderer(resourcePath(source));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter has to end before the pixels are edited, hence the inner scope.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    tintByLuminance(image, color);
    // The cache owns this copy, which shares its pixels with the returned one until either is
    // changed. A placeholder is stored under the requested name, so later requests for it skip the
    // file check.
    iconsImageCache().insert(key, new QImage(image), 1);
    return image;
}

QPixmap Icons::pixmap(const QString &name, const QSize &size, const QColor &color, qreal devicePixelRatio)
{
    // A 12 by 12 icon at ratio 2 is rendered as 24 by 24 pixels, and the ratio set below makes it
    // take up 12 by 12 again.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QPixmap pixmap = QPixmap::fromImage(image(name, pixels, color));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
