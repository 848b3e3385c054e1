// One queued investor in the processing-queue popup, painted by a delegate: remove button,
// profile link, research status (or that its research failed) and position in the queue. A click on the bin removes the
// entry; a click on the link opens it when it is an http(s) address.
#pragma once

#include "services/research/InvestorData.h"

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class ProcessingQueueRowView : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int height = 8 + 20 + 8;
    // True on a row whose research failed: its status says so, its tooltip why.
    static constexpr int FailedRole = Qt::UserRole + 1;
    using EntryAt = std::function<InvestorData(int row)>;

    explicit ProcessingQueueRowView(EntryAt entryAt, QObject *parent = nullptr);

    static QString statusSymbol(ConnectionStatus status);
    static QColor statusColor(ConnectionStatus status);
    static QRect removeRect(const QRect &row);
    static QRect linkRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

Q_SIGNALS:
    void removeRequested(const QString &link);
    void linkOpened(const QString &link);

private:
    EntryAt m_entryAt;
};
