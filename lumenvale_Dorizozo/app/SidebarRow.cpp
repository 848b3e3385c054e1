#include "app/SidebarRow.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QPainter>

namespace {
constexpr int sidebarRowHorizontalInset = 16;
constexpr int sidebarRowVerticalInset = 8;
constexpr int sidebarRowSymbolSize = 16;
constexpr int sidebarRowLabelSpacing = 8;
constexpr qreal sidebarRowCornerRadius = 8;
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
    const int contentHeight = std::max(metrics.height(), sidebarRowSymbolSize);
    return {2 * sidebarRowHorizontalInset + sidebarRowSymbolSize + sidebarRowLabelSpacing + metrics.horizontalAdvance(text()), contentHeight + 2 * sidebarRowVerticalInset};
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::accentOrange(), 0.1));
        painter.drawRoundedRect(QRectF(rect()), sidebarRowCornerRadius, sidebarRowCornerRadius);
    }
    const QColor ink = m_highlighted ? Palette::accentOrange() : Palette::inkBlack();
    const QRect symbolRect(sidebarRowHorizontalInset, (height() - sidebarRowSymbolSize) / 2, sidebarRowSymbolSize, sidebarRowSymbolSize);
    painter.drawPixmap(symbolRect, Icons::pixmap(m_systemImage, QSize(sidebarRowSymbolSize, sidebarRowSymbolSize), ink, devicePixelRatioF()));
    painter.setPen(ink);
    painter.setFont(font());
    const QRect textRect(symbolRect.right() + 1 + sidebarRowLabelSpacing, 0, width() - symbolRect.right() - sidebarRowLabelSpacing - sidebarRowHorizontalInset, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}
