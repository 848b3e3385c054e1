#include "ui/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One horizontal and one vertical running-average pass over the alpha channel.
void boxBlurAlpha(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int width = image.width();
    const int height = image.height();
    std::vector<int> line(std::max(width, height));
    const int window = 2 * radius + 1;
    const auto blurLine = [&](auto pixelAt, int length) {
        for (int i = 0; i < length; ++i)
            line[i] = qAlpha(*pixelAt(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += line[std::clamp(i, 0, length - 1)];
        for (int i = 0; i < length; ++i) {
            *pixelAt(i) = qRgba(0, 0, 0, sum / window);
            sum += line[std::min(i + radius + 1, length - 1)] - line[std::max(i - radius, 0)];
        }
    };
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        blurLine([row](int x) { return row + x; }, width);
    }
    for (int x = 0; x < width; ++x)
        blurLine([&image, x](int y) { return reinterpret_cast<QRgb *>(image.scanLine(y)) + x; }, height);
}

} // namespace

SoftShadow::SoftShadow(QColor color, qreal blurRadius, QPointF offset, qreal cornerRadius)
    : m_color(color)
    , m_blurRadius(blurRadius)
    , m_offset(offset)
    , m_cornerRadius(cornerRadius)
{
}

qreal SoftShadow::reach() const
{
    return m_blurRadius + std::max(std::abs(m_offset.x()), std::abs(m_offset.y()));
}

void SoftShadow::paint(QPainter &painter, const QRectF &shape)
{
    const QSize size = shape.size().toSize();
    if (size.isEmpty())
        return;
    if (size != m_cachedSize) {
        m_cache = render(size);
        m_cachedSize = size;
    }
    const qreal margin = std::ceil(m_blurRadius);
    painter.drawImage(shape.topLeft() + m_offset - QPointF(margin, margin), m_cache);
}

QImage SoftShadow::render(const QSize &shapeSize) const
{
    const int margin = int(std::ceil(m_blurRadius));
    QImage alpha(shapeSize + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::transparent);
    {
        QPainter shapePainter(&alpha);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.setPen(Qt::NoPen);
        shapePainter.setBrush(Qt::black);
        shapePainter.drawRoundedRect(QRectF(margin, margin, shapeSize.width(), shapeSize.height()), m_cornerRadius, m_cornerRadius);
    }
    // Three box passes come close to a Gaussian whose spread matches the blur radius.
    const int passRadius = std::max(1, int(std::round(m_blurRadius / 3.0)));
    for (int pass = 0; pass < 3; ++pass)
        boxBlurAlpha(alpha, passRadius);

    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter tint(&tinted);
    tint.drawImage(0, 0, alpha);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), m_color);
    return tinted;
}
