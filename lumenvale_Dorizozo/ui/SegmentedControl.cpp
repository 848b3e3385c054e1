#include "ui/SegmentedControl.h"

#include "models/Palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int trackPadding = 3;
constexpr int segmentPadding = 14;
} // namespace

SegmentedControl::SegmentedControl(const QStringList &segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
{
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index < -1 || index >= m_segments.size() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    update();
    Q_EMIT currentIndexChanged(index);
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &segment : m_segments)
        widest = std::max(widest, metrics.horizontalAdvance(segment));
    const int count = std::max<int>(1, int(m_segments.size()));
    return {count * (widest + 2 * segmentPadding) + 2 * trackPadding, metrics.height() + 12 + 2 * trackPadding};
}

QRect SegmentedControl::segmentRect(int index) const
{
    const int count = std::max<int>(1, int(m_segments.size()));
    const QRect inner = rect().adjusted(trackPadding, trackPadding, -trackPadding, -trackPadding);
    const int width = inner.width() / count;
    return {inner.left() + index * width, inner.top(), width, inner.height()};
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline keeps the track visible on a grey card; while nothing is chosen, thin dividers
    // show that the segments are separate choices.
    painter.setPen(QPen(Palette::coolGray(), 1));
    painter.setBrush(Palette::lightGray());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (m_currentIndex < 0) {
        for (int i = 1; i < m_segments.size(); ++i) {
            const QRect segment = segmentRect(i);
            painter.drawLine(QPointF(segment.left() + 0.5, segment.top() + 5), QPointF(segment.left() + 0.5, segment.bottom() - 4));
        }
    }
    for (int i = 0; i < m_segments.size(); ++i) {
        const QRect segment = segmentRect(i);
        const bool selected = i == m_currentIndex;
        if (selected) {
            painter.setPen(QPen(Palette::silverGray(), 1));
            painter.setBrush(Palette::pureWhite());
            painter.drawRoundedRect(QRectF(segment).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        painter.setPen(selected ? Palette::inkBlack() : Palette::steelGray());
        painter.drawText(segment, Qt::AlignCenter, m_segments.at(i));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // The arrows move between segments; "no segment" (-1) is only ever chosen by the code.
    if (event->key() == Qt::Key_Left)
        setCurrentIndex(qMax(0, m_currentIndex - 1));
    else if (event->key() == Qt::Key_Right)
        setCurrentIndex(m_currentIndex + 1);
    else
        QWidget::keyPressEvent(event);
}
