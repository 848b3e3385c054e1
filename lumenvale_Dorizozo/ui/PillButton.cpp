/*
 * Draws a push button from a style and an optional icon name instead of the native look. The size
 * hint and the painting share the font that setStyle installs, and both pass the title through
 * ButtonText::shown, so the measured text is the drawn text. The hint adds 24 pixels around the
 * content where painting holds back 16, so a button at its hinted width shows its title uncut.
 */
#include "ui/PillButton.h"

#include "models/Palette.h"
#include "ui/ButtonText.h"
#include "ui/Icons.h"

#include <QPainter>

PillButton::Style PillButton::primary()
{
    return {Palette::accentOrange(), Palette::pureWhite(), 8, 16, QFont::DemiBold, 44};
}

PillButton::Style PillButton::secondary()
{
    return {Palette::paleGray(), Palette::inkBlack(), 8, 16, QFont::Medium, 44};
}

PillButton::Style PillButton::small()
{
    return {Palette::accentOrange(), Palette::pureWhite(), -1, 12, QFont::Medium, 26};
}

PillButton::Style PillButton::retry()
{
    return {Palette::accentOrange(), Palette::inkBlack(), 8, 14, QFont::DemiBold, 40};
}

PillButton::PillButton(const QString &text, const Style &style, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setStyle(style);
}

void PillButton::setStyle(const Style &style)
{
    m_style = style;
    QFont font = this->font();
    font.setPixelSize(style.fontPixelSize);
    font.setWeight(style.weight);
    setFont(font);
    setFixedHeight(style.height);
    updateGeometry();
    update();
}

void PillButton::setIconName(const QString &systemImageName)
{
    m_iconName = systemImageName;
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(ButtonText::shown(text())) + 24;
    // The icon is a square as large as the font's pixel size, plus a gap of 6; paintEvent uses the
    // same numbers.
    if (!m_iconName.isEmpty())
        width += m_style.fontPixelSize + 6;
    return {width, m_style.height};
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = isEnabled() ? (isDown() ? 0.85 : 1.0) : 0.5;
    // Applies to fill, icon and title together, so the whole button dims evenly.
    painter.setOpacity(opacity);
    const QRectF shape = QRectF(rect());
    const double radius = m_style.cornerRadius < 0 ? shape.height() / 2 : m_style.cornerRadius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(shape, radius, radius);

    const QFontMetrics metrics(font());
    const int iconSize = m_iconName.isEmpty() ? 0 : m_style.fontPixelSize;
    const int gap = m_iconName.isEmpty() ? 0 : 6;
    // A button 100 wide with a 12 pixel icon leaves 100 - 16 - 12 - 6 = 66 for the title. A title
    // of 40 takes 42, so the group of 60 starts at x = 20 and the text at 38. The lower bound of 0
    // covers buttons too narrow for any text.
    const int available = std::max(0, width() - 16 - iconSize - gap);
    const QString title = ButtonText::shown(text());
    const int textWidth = std::min(metrics.horizontalAdvance(title) + 2, available);
    int x = (width() - (iconSize + gap + textWidth)) / 2;
    if (iconSize > 0) {
        painter.drawPixmap(QRect(x, (height() - iconSize) / 2, iconSize, iconSize),
                           Icons::pixmap(m_iconName, {iconSize, iconSize}, m_style.text, devicePixelRatioF()));
        x += iconSize + gap;
    }
    painter.setPen(m_style.text);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignHCenter,
                     metrics.elidedText(title, Qt::ElideRight, available));
}
