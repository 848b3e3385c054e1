#include "features/csv/GradientPillButton.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QPainter>

GradientPillButton::GradientPillButton(const QString &title, QString symbol, int cornerRadius, int horizontalPadding, int height, QWidget *parent)
    : QPushButton(title, parent)
    , m_symbol(std::move(symbol))
    , m_cornerRadius(cornerRadius)
    , m_horizontalPadding(horizontalPadding)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyle::font(14, QFont::DemiBold));
    setFixedHeight(height);
}

QSize GradientPillButton::sizeHint() const
{
    return {2 * m_horizontalPadding + symbolSize() + symbolGap + fontMetrics().horizontalAdvance(text()) + 2, height()};
}

void GradientPillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(!isEnabled() ? 0.5 : isDown() ? 0.85 : 1.0);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, Palette::accentOrange());
    gradient.setColorAt(1, Palette::accentOrangeDark());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    const int contentWidth = symbolSize() + symbolGap + fontMetrics().horizontalAdvance(text());
    const int left = std::max(m_horizontalPadding, (width() - contentWidth) / 2);
    const QRect symbol(left, (height() - symbolSize()) / 2, symbolSize(), symbolSize());
    painter.drawPixmap(symbol, Icons::pixmap(m_symbol, symbol.size(), Palette::pureWhite(), devicePixelRatioF()));
    painter.setPen(Palette::pureWhite());
    painter.drawText(rect().adjusted(symbol.right() + 1 + symbolGap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}
