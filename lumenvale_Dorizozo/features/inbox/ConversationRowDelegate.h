// Paints one conversation of the list: the bulk checkbox in bulk mode, the partner's picture in
// a circle (a half-transparent placeholder while it loads or without one, an opaque one when it
// failed), the name (dark when selected) and, under it, the reminder label and the draft or
// scheduled capsule. Rows cost only their painting, so thousands of conversations scroll freely.
#pragma once

#include <QDate>
#include <QStyledItemDelegate>

#include <functional>

class ConversationRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 66 + 4;
    static constexpr int checkboxWidth = 25;

    explicit ConversationRowDelegate(QObject *parent = nullptr);

    // The day the reminder labels count from; tests inject one.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The checkbox's area of a row, for clicks in bulk mode.
    static QRect checkboxRect(const QRect &row);

private:
    void paintPicture(QPainter &painter, const QRect &frame, const QModelIndex &index) const;

    std::function<QDate()> m_today;
};
