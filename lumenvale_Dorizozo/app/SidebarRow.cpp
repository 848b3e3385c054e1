#include "app/SidebarRow.h"

#include "models/Palette.h"
#include "app/TextStyle.h"
#include "ui/Icons.h"

#include <QPainter>

namespace {
constexpr int horizontalInset = 16;
constexpr int verticalInset = 8;
constexpr int symbolSize = 16;
constexpr int labelSpacing = 8;
constexpr qreal cornerRadius = 8;
} // namespace

SidebarRow::SidebarRow(const QString &name, const QString &systemImage, QWidget *parent)
    : QAbstractButton(parent)
    , m_systemImage(systemImage)
{
    setText(name);
    setFont(TextStyle::font(13));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QSize SidebarRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int contentHeight = std::max(metrics.height(), symbolSize);
    return {2 * horizontalInset + symbolSize + labelSpacing + metrics.horizontalAdvance(text()), contentHeight + 2 * verticalInset};
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::accentOrange(), 0.1));
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    const QColor ink = m_highlighted ? Palette::accentOrange() : Palette::inkBlack();
    const QRect symbolRect(horizontalInset, (height() - symbolSize) / 2, symbolSize, symbolSize);
    painter.drawPixmap(symbolRect, Icons::pixmap(m_systemImage, QSize(symbolSize, symbolSize), ink, devicePixelRatioF()));
    painter.setPen(ink);
    painter.setFont(font());
    const QRect textRect(symbolRect.right() + 1 + labelSpacing, 0, width() - symbolRect.right() - labelSpacing - horizontalInset, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}
