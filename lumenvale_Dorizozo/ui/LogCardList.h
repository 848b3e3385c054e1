// The system-log viewer's list: a model of log entries and a delegate that paints each one as a
// card (time, level badge, category, message of at most three lines).
#pragma once

#include "services/infra/LogsViewModel.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class LogCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<LogsViewModel::LogEntry> &entries);
    const LogsViewModel::LogEntry &entry(int row) const { return m_entries.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<LogsViewModel::LogEntry> m_entries;
};

class LogCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Red, orange, blue or grey for the four known levels; muted grey for any other text.
    static QColor levelColor(const QString &level);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
