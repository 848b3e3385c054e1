/*
 * Measures and paints a button from a single Look value. Painting starts from the size hint, takes
 * the padding off again to get the content width and centres that in the real width. A running x
 * then moves past each item as it is drawn. Measuring and drawing must therefore agree on items,
 * fonts and spacing, or the content ends up off centre.
 */
#include "ui/OverlayButton.h"

#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

OverlayButton::OverlayButton(const Look &look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Painting reads the look, not this base class text, so setLook has to update both.
    setText(look.text);
}

void OverlayButton::setLook(const Look &look)
{
    m_look = look;
    setText(look.text);
    updateGeometry();
    update();
}

QFont OverlayButton::textFont() const
{
    return TextStyle::font(m_look.textSize, QFont::Medium);
}

QFont OverlayButton::hintFont() const
{
    return TextStyle::font(10, QFont::Medium);
}

QSize OverlayButton::sizeHint() const
{
    int width = 0;
    int height = 0;
    auto add = [&](int itemWidth, int itemHeight) {
        // Spacing goes in front of an item once something precedes it: a 12 wide icon and a 40
        // wide text with spacing 6 make 12 + 6 + 40 = 58, and the default side padding of 14 each
        // brings the hint to 86.
        width += (width > 0 ? m_look.spacing : 0) + itemWidth;
        height = std::max(height, itemHeight);
    };
    if (!m_look.icon.isEmpty())
        add(m_look.iconSize, m_look.iconSize);
    if (!m_look.text.isEmpty()) {
        const QFontMetrics metrics(textFont());
        add(metrics.horizontalAdvance(m_look.text), metrics.height());
    }
    if (!m_look.hint.isEmpty()) {
        const QFontMetrics metrics(hintFont());
        add(metrics.horizontalAdvance(m_look.hint), metrics.height());
    }
    return {width + m_look.padding.left() + m_look.padding.right(), height + m_look.padding.top() + m_look.padding.bottom()};
}

void OverlayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the frame's height makes semicircular ends: a widget 33 high has a frame of 32 and a
    // radius of 16.
    const qreal radius = m_look.radius < 0 ? frame.height() / 2 : m_look.radius;
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, m_look.background);
    if (m_look.border.alpha() > 0) {
        painter.setPen(QPen(m_look.border, 1));
        painter.drawPath(shape);
    }

    const QSize content = sizeHint() - QSize(m_look.padding.left() + m_look.padding.right(), m_look.padding.top() + m_look.padding.bottom());
    // Goes negative when the widget is narrower than its content, which is then cut equally at
    // both ends.
    qreal x = (width() - content.width()) / 2.0;
    const qreal centerY = height() / 2.0;
    auto drawIcon = [&] {
        const QColor color = m_look.iconColor.isValid() ? m_look.iconColor : m_look.foreground;
        const QPixmap pixmap = Icons::pixmap(m_look.icon, QSize(m_look.iconSize, m_look.iconSize), color, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, centerY - m_look.iconSize / 2.0), pixmap);
        // The spacing added after the last item is harmless, as nothing more is drawn from x.
        x += m_look.iconSize + m_look.spacing;
    };
    auto drawText = [&](const QString &text, const QFont &font, qreal opacity) {
        const QFontMetrics metrics(font);
        QColor color = m_look.foreground;
        // Multiplying keeps the foreground's own transparency: at alpha 0.5, a hint comes out at
        // 0.35.
        color.setAlphaF(color.alphaF() * opacity);
        painter.setFont(font);
        painter.setPen(color);
        const int advance = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x, 0, advance + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += advance + m_look.spacing;
    };
    if (!m_look.icon.isEmpty() && !m_look.iconAfterText)
        drawIcon();
    if (!m_look.text.isEmpty())
        drawText(m_look.text, textFont(), 1.0);
    if (!m_look.icon.isEmpty() && m_look.iconAfterText)
        drawIcon();
    if (!m_look.hint.isEmpty())
        drawText(m_look.hint, hintFont(), 0.7);
}
