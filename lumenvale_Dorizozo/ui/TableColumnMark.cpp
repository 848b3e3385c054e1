#include "ui/TableColumnMark.h"

#include <QAbstractItemView>
#include <QWidget>

#include <utility>

namespace {

QMap<int, int> numbered(const QList<int> &lefts)
{
    QMap<int, int> columns;
    for (int column = 0; column < lefts.size(); ++column)
        columns.insert(column, lefts.at(column));
    return columns;
}

// The first row, or an invalid index when the view has none; every row stands on the same columns.
QModelIndex firstRow(const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount(view->rootIndex()) == 0)
        return {};
    return model->index(0, 0, view->rootIndex());
}

} // namespace

TableColumnMark::TableColumnMark(QWidget *widget, QString table, Part part, std::function<QMap<int, int>()> lefts)
    : QObject(widget)
    , m_table(std::move(table))
    , m_part(part)
    , m_lefts(std::move(lefts))
{
    setObjectName(QStringLiteral("tableColumnMark"));
}

void TableColumnMark::markHeader(QWidget *header, const QString &table, int column)
{
    new TableColumnMark(header, table, Part::Header, [column] { return QMap<int, int>{{column, 0}}; });
}

void TableColumnMark::markPainted(QWidget *widget, const QString &table, Part part, Lefts lefts)
{
    new TableColumnMark(widget, table, part, [lefts = std::move(lefts)] { return numbered(lefts()); });
}

void TableColumnMark::markRows(QAbstractItemView *view, const QString &table, RowLefts lefts)
{
    new TableColumnMark(view->viewport(), table, Part::Cells, [view, lefts = std::move(lefts)] {
        const QModelIndex row = firstRow(view);
        return row.isValid() ? numbered(lefts(view->visualRect(row))) : QMap<int, int>{};
    });
}

const TableColumnMark *TableColumnMark::of(const QWidget *widget)
{
    return widget->findChild<TableColumnMark *>(QStringLiteral("tableColumnMark"), Qt::FindDirectChildrenOnly);
}

QMap<int, int> TableColumnMark::lefts() const
{
    return m_lefts();
}
