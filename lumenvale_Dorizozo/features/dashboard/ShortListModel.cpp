/*
 * Keeps the rows of the research list and replaces them as a whole; data() serves the shown name
 * as text, while rowAt() gives the delegate the full row it paints from.
 */
#include "features/dashboard/ShortListModel.h"
#include "models/PersonName.h"

ShortListModel::ShortListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ShortListModel::setRows(const QList<Row> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ShortListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ShortListModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index.row());
    if (!row || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return row->researched ? PersonName::shown(row->researched->name, row->researched->linkedInUrl)
                           : PersonName::shown(row->investor.name, row->investor.linkedin.value_or(QString()));
}

// The pointer leads into m_rows, so it must not be kept past the next setRows().
const ShortListModel::Row *ShortListModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows[row];
}
