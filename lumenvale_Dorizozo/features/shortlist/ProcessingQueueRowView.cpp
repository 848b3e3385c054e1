/*
 * Paints a queue row and turns clicks on it into signals, without any child widgets. Painting and
 * hit testing take their rectangles from the same static functions, so a click lands on what is
 * drawn. The entry comes from the callback given at construction, while the failed flag comes from
 * the model through FailedRole. The delegate changes nothing itself: it emits the link, and the
 * receiver removes or opens it.
 */
#include "features/shortlist/ProcessingQueueRowView.h"

#include "models/Palette.h"
#include "services/research/ResearchFailures.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

// These widths are taken off the right end of the row, and the link gets what remains. The popup's
// column headings use the same numbers.
constexpr int queueRowStatusWidth = 150;
constexpr int queueRowPositionWidth = 120;
constexpr int queueRowSpacing = 12;

QRect queueRowInner(const QRect &row)
{
    return row.adjusted(12, 8, -12, -8);
}

} // namespace

ProcessingQueueRowView::ProcessingQueueRowView(EntryAt entryAt, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_entryAt(std::move(entryAt))
{
}

// Processing leaves the switch and shares the last return with any value outside the enum. With no
// default case, a compiler that checks switches can point out a status added later.
QString ProcessingQueueRowView::statusSymbol(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::Pending:
        return QStringLiteral("circle");
    case ConnectionStatus::Connected:
        return QStringLiteral("checkmark.circle.fill");
    case ConnectionStatus::SentRequest:
        return QStringLiteral("paperplane.circle.fill");
    case ConnectionStatus::CannotConnect:
        return QStringLiteral("exclamationmark.circle.fill");
    case ConnectionStatus::Error:
        return QStringLiteral("xmark.circle.fill");
    case ConnectionStatus::Processing:
        break;
    }
    return QStringLiteral("hourglass.circle.fill");
}

// Follows the same cases as statusSymbol(), so a new status needs an entry in both.
QColor ProcessingQueueRowView::statusColor(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::Pending:
        return QColor(0x8E, 0x8E, 0x93);
    case ConnectionStatus::Connected:
        return Palette::systemGreen();
    case ConnectionStatus::SentRequest:
        return Palette::systemBlue();
    case ConnectionStatus::CannotConnect:
        return Palette::systemOrange();
    case ConnectionStatus::Error:
        return Palette::systemRed();
    case ConnectionStatus::Processing:
        break;
    }
    return Palette::systemYellow();
}

// The clickable area is 40 pixels wide and as tall as the inner row, much larger than the 12 pixel
// bin drawn at its centre.
QRect ProcessingQueueRowView::removeRect(const QRect &row)
{
    const QRect inner = queueRowInner(row);
    return QRect(inner.left(), inner.top(), 40, inner.height());
}

// In a row 800 wide starting at 0, the inner row runs from 12 to 787. The link then starts at 12 +
// 40 + 12 = 64, and its right limit is 787 - 120 - 150 - 24 = 493, which gives a width of 429.
QRect ProcessingQueueRowView::linkRect(const QRect &row)
{
    const QRect inner = queueRowInner(row);
    const int left = inner.left() + 40 + queueRowSpacing;
    const int right = inner.right() - queueRowPositionWidth - queueRowStatusWidth - 2 * queueRowSpacing;
    return QRect(left, inner.top(), right - left, inner.height());
}

void ProcessingQueueRowView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const InvestorData entry = m_entryAt(index.row());
    const int position = index.row() + 1;
    painter->save();
    // Shades the first, third and every further odd position, counted from 1.
    if (position % 2 == 1)
        painter->fillRect(option.rect, Palette::lightGray());
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QRect bin = removeRect(option.rect);
    painter->drawPixmap(QRect(bin.center().x() - 6, bin.center().y() - 6, 12, 12),
                        Icons::pixmap(QStringLiteral("trash"), QSize(12, 12), Palette::withOpacity(Palette::systemRed(), 0.7), ratio));
    const QRect link = linkRect(option.rect);
    const QFont linkFont = TextStyle::font(13);
    QFont underlined = linkFont;
    underlined.setUnderline(true);
    // Only text that yields a web link gets the icon and underline; other text is drawn grey and
    // plain.
    if (WebLinks::linkFor(entry.linkedinLink)) {
        painter->drawPixmap(QRect(link.left(), link.center().y() - 6, 12, 12), Icons::pixmap(QStringLiteral("link"), QSize(12, 12), Palette::accentOrange(), ratio));
        painter->setFont(underlined);
        painter->setPen(Palette::inkBlack());
        // Leaves 12 pixels for the icon and 6 for the gap; the status text below does the same.
        const QRect text = link.adjusted(18, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(underlined).elidedText(entry.linkedinLink, Qt::ElideRight, text.width()));
    } else {
        painter->setFont(linkFont);
        painter->setPen(Palette::steelGray());
        painter->drawText(link, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(linkFont).elidedText(entry.linkedinLink, Qt::ElideRight, link.width()));
    }
    // QRect::right() is the last pixel inside, hence the extra 1. In the 800 wide row the link
    // ends at 492, the status starts at 505 and the position at 667.
    const QRect status(link.right() + 1 + queueRowSpacing, link.top(), queueRowStatusWidth, link.height());
    // A recorded failure outranks the entry's own status in symbol, colour and words alike.
    const bool failed = index.data(FailedRole).toBool();
    const ConnectionStatus shown = failed ? ConnectionStatus::Error : entry.status;
    const QColor colour = statusColor(shown);
    painter->drawPixmap(QRect(status.left(), status.center().y() - 6, 12, 12), Icons::pixmap(statusSymbol(shown), QSize(12, 12), colour, ratio));
    painter->setFont(TextStyle::font(12));
    painter->setPen(colour);
    painter->drawText(status.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      failed ? ResearchFailures::rowOpening : ConnectionStatuses::rawValue(entry.status));
    const QRect place(status.right() + 1 + queueRowSpacing, link.top(), queueRowPositionWidth, link.height());
    painter->setFont(TextStyle::font(12, QFont::Medium));
    painter->setPen(Palette::steelGray());
    painter->drawText(place, Qt::AlignCenter, QStringLiteral("#%1").arg(position));
    painter->restore();
}

// The view needs only the height: 36, of which the 8 pixel margins leave 20 for content.
QSize ProcessingQueueRowView::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index);
    return QSize(option.rect.width(), height);
}

// Acts on the release of the left button and leaves other events to the view. In a row starting at
// 0, x = 30 hits the bin and x = 100 the link, while x = 58 lies in the gap and emits nothing,
// though the event still counts as handled.
bool ProcessingQueueRowView::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model);
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
    // Copied before the signal, because the receiver may reset the model and the row number would
    // then mean another entry.
    const QString link = m_entryAt(index.row()).linkedinLink;
    if (removeRect(option.rect).contains(point))
        Q_EMIT removeRequested(link);
    else if (linkRect(option.rect).contains(point))
        Q_EMIT linkOpened(link);
    return true;
}
