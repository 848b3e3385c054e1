/*
 * Draws a clickable suggestion whose height follows its wrapped title. titleRect() is the shared
 * measure: heightForWidth() and sizeHint() derive the row's height from it, and paintEvent() draws
 * the title into the same rectangle. A change to font or margins therefore has to go through it,
 * or the text no longer fits the row.
 */
#include "features/overlay/LiveInsightRow.h"

#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int liveInsightRowPaddingX = 16;
constexpr int liveInsightRowPaddingY = 12;
constexpr int liveInsightRowIconWidth = 20;
constexpr int liveInsightRowChevron = 10;
constexpr int liveInsightRowSpacing = 12;

} // namespace

LiveInsightRow::LiveInsightRow(const LiveInsightSuggestion &suggestion, QWidget *parent)
    : QAbstractButton(parent)
    , m_suggestion(suggestion)
{
    setObjectName(QStringLiteral("suggestion_") + suggestion.id);
    setText(suggestion.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tells layouts to ask heightForWidth(), so a narrow row can grow when its title wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// At width 340 the left side takes 16 + 20 + 12 = 48 and the right side 16 + 10 + 12 = 38, leaving
// 254 for the title. The measuring width is kept at 1 or more for very narrow rows, and an empty
// title still gets one line of height.
QRect LiveInsightRow::titleRect(int width) const
{
    const int left = liveInsightRowPaddingX + liveInsightRowIconWidth + liveInsightRowSpacing;
    const int right = liveInsightRowPaddingX + liveInsightRowChevron + liveInsightRowSpacing;
    const QFontMetrics metrics(TextStyle::font(14, QFont::Medium));
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(1, width - left - right), 1000), Qt::TextWordWrap, m_suggestion.title);
    return {left, liveInsightRowPaddingY, width - left - right, std::max(bounds.height(), metrics.height())};
}

QSize LiveInsightRow::sizeHint() const
{
    return {340, heightForWidth(340)};
}

int LiveInsightRow::heightForWidth(int width) const
{
    return titleRect(width).height() + 2 * liveInsightRowPaddingY;
}

void LiveInsightRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of 0.25 is half the 0.5 outline, so the stroke is not cut off at the widget's
    // edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.fillPath(shape, QColor(255, 255, 255, isDown() ? 26 : 13));
    painter.setPen(QPen(QColor(255, 255, 255, 26), 0.5));
    painter.drawPath(shape);

    painter.setPen(Qt::white);
    painter.setFont(TextStyle::font(16));
    painter.drawText(QRect(liveInsightRowPaddingX, 0, liveInsightRowIconWidth, height()), Qt::AlignCenter, m_suggestion.icon);
    painter.setFont(TextStyle::font(14, QFont::Medium));
    painter.drawText(titleRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_suggestion.title);
    const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.right"), QSize(liveInsightRowChevron, liveInsightRowChevron),
                                          QColor(255, 255, 255, 102), devicePixelRatioF());
    painter.drawPixmap(width() - liveInsightRowPaddingX - liveInsightRowChevron, (height() - liveInsightRowChevron) / 2, chevron);
}
