/*
 * Fetches a list of photos and paints the first three as overlapping circles. The constructor
 * starts one fetch per address; each result goes into the slot of its own position and triggers a
 * repaint, so photos may arrive in any order. paintEvent walks the slots in order and gives each
 * to paintPhoto.
 */
#include "features/outreach/OverlappingPhotos.h"

#include "models/Palette.h"
#include "ui/AsyncImage.h"
#include "ui/Icons.h"

#include <QPainter>
#include <QPainterPath>

#include <iterator>

namespace {

// With photos 28 wide, the first ends at 56, inside the fixed width of 60.
constexpr int offsets[] = {28, 14, 0};

} // namespace

OverlappingPhotos::OverlappingPhotos(const QList<QUrl> &photos, QWidget *parent)
    : QWidget(parent)
    , m_images(photos.size())
{
    setFixedSize(60, photoSize);
    // The slots already exist as null images, so a callback's index is valid whenever it runs.
    for (int position = 0; position < photos.size(); ++position) {
        AsyncImage::fetch(photos.at(position), this, [this, position](const QImage &image) {
            m_images[position] = image;
            update();
        });
    }
}

void OverlappingPhotos::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Photos beyond the third have no offset and are not drawn.
    for (int position = 0; position < m_images.size() && position < int(std::size(offsets)); ++position)
        paintPhoto(painter, QRectF(offsets[position], 0, photoSize, photoSize), m_images.at(position));
}

void OverlappingPhotos::paintPhoto(QPainter &painter, const QRectF &frame, const QImage &photo) const
{
    // Half a pixel on each side keeps the 1 px outline inside the frame.
    const QRectF circle = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::pureWhite(), 0.8));
    painter.drawEllipse(circle);
    // The clip must end before the outline is drawn, or the outer half of its stroke would be cut
    // off.
    painter.save();
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    if (photo.isNull()) {
        painter.drawPixmap(frame.toRect(), Icons::pixmap(QStringLiteral("person.circle.fill"), frame.size().toSize(), Palette::coolGray(),
                                                         devicePixelRatioF()));
    } else {
        // Filling the frame with its aspect ratio kept, centred.
        const QSizeF scaled = QSizeF(photo.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 x 100 photo becomes 56 x 28 in a 28 px frame; the clip hides 14 on either side.
        painter.drawImage(QRectF(frame.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), photo);
    }
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::coolGray(), 1));
    painter.drawEllipse(circle);
}
