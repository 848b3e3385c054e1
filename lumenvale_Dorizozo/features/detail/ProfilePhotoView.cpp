/*
 * Stacks a transparent overlay on an image widget of the same size, so that the ring and the score
 * badge are painted over the photo. The score is fixed at construction.
 */
#include "features/detail/ProfilePhotoView.h"

#include "features/detail/MatchScore.h"
#include "models/Palette.h"
#include "ui/AsyncImage.h"
#include "ui/TextStyle.h"

#include <QPainter>

namespace {

constexpr int photoSize = 96;
constexpr int badgeSize = 40;
// The badge centre lies at 48 + 28 = 76 on both axes, so a 40 wide badge spans 56 to 96 and ends
// flush with the photo's edge.
constexpr int badgeOffset = 28;

// Paints above the photo, which draws itself as a child.
class PhotoRingOverlay : public QWidget
{
public:
    PhotoRingOverlay(std::optional<qint64> score, QWidget *parent)
        : QWidget(parent)
        , m_score(score)
    {
        // The overlay covers the whole photo and would otherwise take its mouse events.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::silverGray(), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its outline, so insetting by half its width of 2 keeps the ring from
        // being clipped at the edge.
        painter.drawEllipse(QRectF(1, 1, photoSize - 2, photoSize - 2));
        // Only a missing score leaves the badge out; a score of 0 still gets one.
        if (!m_score)
            return;
        const QPointF centre(photoSize / 2.0 + badgeOffset, photoSize / 2.0 + badgeOffset);
        const QRectF badge(centre.x() - badgeSize / 2.0 + 1, centre.y() - badgeSize / 2.0 + 1, badgeSize - 2, badgeSize - 2);
        painter.setBrush(Palette::pureWhite());
        painter.setPen(QPen(Palette::silverGray(), 2));
        painter.drawEllipse(badge);
        // Only the arc is clamped: a score of 120 gives a full circle but is still written as 120.
        const double fraction = qBound(0.0, double(*m_score) / 100.0, 1.0);
        QPen arc(MatchScore::scoreColor(*m_score), 2);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree from three o'clock, and negative spans run
        // clockwise. A score of 75 starts at the top and spans -4320, which is 270 degrees.
        painter.drawArc(badge, 90 * 16, -int(fraction * 360 * 16));
        painter.setPen(Palette::inkBlack());
        painter.setFont(TextStyle::font(11, QFont::Bold));
        painter.drawText(badge, Qt::AlignCenter, QString::number(*m_score));
    }

private:
    std::optional<qint64> m_score;
};

} // namespace

ProfilePhotoView::ProfilePhotoView(const QUrl &photo, std::optional<qint64> score, QWidget *parent)
    : QWidget(parent)
    , m_photo(new AsyncImage(this, photoSize, true))
{
    setObjectName(QStringLiteral("profilePhoto"));
    setFixedSize(photoSize, photoSize);
    m_photo->setPlaceholderIcon(QStringLiteral("person.circle.fill"));
    m_photo->setGeometry(0, 0, photoSize, photoSize);
    m_photo->setUrl(photo);
    auto *overlay = new PhotoRingOverlay(score, this);
    overlay->setGeometry(rect());
    overlay->raise();
}
