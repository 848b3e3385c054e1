/*
 * Draws conversation rows straight from the index's roles, with no widget per row. The paint
 * method works left to right by moving the left edge of one content rectangle: the checkbox takes
 * its share in bulk mode, then the picture, and the name and badges get what remains. The static
 * checkbox rectangle repeats the same insets, so the area tested for clicks and the area painted
 * must be changed together.
 */
#include "features/inbox/ConversationRowDelegate.h"

#include "features/inbox/ConversationListModel.h"
#include "features/inbox/ConversationOrder.h"
#include "features/inbox/InboxLabels.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int pictureSize = 50;
const QMargins rowPadding(12, 8, 12, 8);

} // namespace

// The day is kept as a function rather than a date, so it is asked for again at each paint that
// has a reminder to show.
ConversationRowDelegate::ConversationRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_today([] { return ConversationOrder::today(); })
{
}

QSize ConversationRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A rectangle without a width falls back to 200 pixels; the height is the same for all rows.
    return {option.rect.width() > 0 ? option.rect.width() : 200, rowHeight};
}

QRect ConversationRowDelegate::checkboxRect(const QRect &row)
{
    // For a row at 0,0 of 400 by 70, the 2 pixel gaps leave a height of 66 and the padding leaves
    // 50, so the result starts at 12,10 and measures 25 by 50.
    const QRect inner = row.adjusted(0, 2, 0, -2).marginsRemoved(rowPadding);
    return {inner.left(), inner.top(), checkboxWidth, inner.height()};
}

void ConversationRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The painter is shared with the view, so the font, pen and render hint set below have to be
    // undone before returning; an early return added here would need its own restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(0, 2, 0, -2);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(row), 6, 6);
    painter->fillPath(shape, selected ? Palette::silverGray() : Palette::lightGray());

    QRect content = row.marginsRemoved(rowPadding);
    // The cast gives null when the index belongs to another kind of model, such as a proxy, and
    // the row is then drawn without a checkbox.
    const auto *model = qobject_cast<const ConversationListModel *>(index.model());
    if (model && model->bulkMode()) {
        const bool checked = index.data(ConversationListModel::BulkCheckedRole).toBool();
        const QColor tint = checked ? QGuiApplication::palette().color(QPalette::Highlight) : Palette::steelGray();
        const QRect box(content.left(), content.center().y() - 11, 22, 22);
        painter->drawPixmap(box, Icons::pixmap(checked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), box.size(), tint,
                                               painter->device()->devicePixelRatioF()));
        content.setLeft(content.left() + checkboxWidth + 12);
    }
    const QRect picture(content.left(), content.center().y() - pictureSize / 2, pictureSize, pictureSize);
    paintPicture(*painter, picture, index);
    // QRect's right() is the last pixel inside, hence the extra 1: a picture from 12 and 50 wide
    // ends at 61, and the text starts at 74.
    content.setLeft(picture.right() + 1 + 12);

    const QFont nameFont = TextStyle::font(13);
    painter->setFont(nameFont);
    painter->setPen(selected ? Palette::inkBlack() : Palette::steelGray());
    const QFontMetrics metrics(nameFont);
    const QString name = metrics.elidedText(index.data(ConversationListModel::PartnerNameRole).toString(), Qt::ElideRight, content.width());
    // Centres the name and the 18 pixel badge line, with 2 pixels between them, as one block.
    const int nameTop = content.center().y() - (metrics.height() + 2 + 18) / 2;
    painter->drawText(QRect(content.left(), nameTop, content.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);

    QPoint badge(content.left(), nameTop + metrics.height() + 2 + 2);
    const QDateTime due = index.data(ConversationListModel::ReminderDueRole).toDateTime();
    if (due.isValid()) {
        const QDate today = m_today();
        const QSize size = InboxLabels::reminderSize(due, today);
        InboxLabels::paintReminder(*painter, badge, due, today);
        // Only a valid reminder moves the badge position, so without one the status capsule starts
        // flush with the name.
        badge.rx() += size.width() + 4;
    }
    const auto status = MessageStatus(index.data(ConversationListModel::StatusRole).toInt());
    const QSize statusSize = InboxLabels::statusSize(status);
    if (status != MessageStatus::None)
        InboxLabels::paintStatus(*painter, QPoint(badge.x(), badge.y() + (18 - statusSize.height()) / 2), status);
    painter->restore();
}

void ConversationRowDelegate::paintPicture(QPainter &painter, const QRect &frame, const QModelIndex &index) const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(frame));
    const auto state = ConversationListModel::PictureState(index.data(ConversationListModel::PictureStateRole).toInt());
    const QImage image = qvariant_cast<QImage>(index.data(Qt::DecorationRole));
    // A loaded state with a null image also falls through to the placeholder.
    if (state == ConversationListModel::PictureState::Loaded && !image.isNull()) {
        painter.save();
        painter.setClipPath(circle);
        // Expanding fills the circle without distortion and the overflow is cropped evenly: a 200
        // by 100 image becomes 100 by 50, and the middle 50 columns from x 25 are drawn.
        const QImage scaled = image.scaled(frame.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(frame, scaled, QRect((scaled.width() - frame.width()) / 2, (scaled.height() - frame.height()) / 2, frame.width(), frame.height()));
        painter.restore();
        return;
    }
    painter.save();
    painter.setOpacity(state == ConversationListModel::PictureState::Failed ? 1.0 : 0.5);
    painter.drawPixmap(frame, Icons::pixmap(QStringLiteral("person.crop.circle.fill"), frame.size(), Palette::steelGray(),
                                            painter.device()->devicePixelRatioF()));
    painter.restore();
}
