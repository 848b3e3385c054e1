/*
 * Draws a push button by hand as a tab, without calling QPushButton's own painting. sizeHint and
 * paintEvent measure the label with the same font and the same gaps, so they must change together
 * or the help mark no longer fits. setSelected stores the flag that paintEvent reads for the
 * background and the text colour.
 */
#include "features/outreach/OutreachModeTab.h"

#include "features/outreach/RoundedSpecificCorners.h"
#include "models/Palette.h"
#include "ui/Icons.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

QFont outreachTabFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

OutreachModeTab::OutreachModeTab(const QString &text, const QString &help, QWidget *parent)
    : QPushButton(text, parent)
{
    setToolTip(help);
    setFixedHeight(30);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

void OutreachModeTab::setSelected(bool selected)
{
    // Other tabs are not touched here, so the caller has to clear the one selected before.
    m_selected = selected;
    update();
}

QSize OutreachModeTab::sizeHint() const
{
    const QFontMetrics metrics(outreachTabFont(font()));
    // Margin 16, label, gap 4, mark 12, margin 16: a label 80 wide asks for 128.
    return {16 + metrics.horizontalAdvance(text()) + 4 + 12 + 16, 30};
}

void OutreachModeTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Palette::paleGray());
        gradient.setColorAt(1, Palette::lightGray());
        painter.fillPath(RoundedSpecificCorners::path(QRectF(rect()), RoundedSpecificCorners::TopLeft | RoundedSpecificCorners::TopRight, 8),
                         gradient);
    }
    const QFont label = outreachTabFont(font());
    const QFontMetrics metrics(label);
    painter.setFont(label);
    painter.setPen(m_selected ? Palette::inkBlack() : Palette::steelGray());
    const int textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRect(16, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // After a label 80 wide the mark starts at x = 100; at height 30 it sits 9 from the top.
    painter.drawPixmap(QRect(16 + textWidth + 4, (height() - 12) / 2, 12, 12),
                       Icons::pixmap(QStringLiteral("questionmark.circle"), QSize(12, 12), Palette::steelGray(), devicePixelRatioF()));
}
