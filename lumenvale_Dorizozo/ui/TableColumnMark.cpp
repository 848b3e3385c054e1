#include "ui/TableColumnMark.h"

#include <QAbstractItemView>
#include <QWidget>

#include <utility>

namespace {

QMap<int, QRect> numbered(const QList<QRect> &cells)
{
    QMap<int, QRect> columns;
    for (int column = 0; column < cells.size(); ++column)
        columns.insert(column, cells.at(column));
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

TableColumnMark::TableColumnMark(QWidget *widget, QString table, Part part, std::function<QMap<int, QRect>()> cells)
    : QObject(widget)
    , m_table(std::move(table))
    , m_part(part)
    , m_cells(std::move(cells))
{
    setObjectName(QStringLiteral("tableColumnMark"));
}

void TableColumnMark::markHeader(QWidget *header, const QString &table, int column)
{
    new TableColumnMark(header, table, Part::Header, [header, column] { return QMap<int, QRect>{{column, header->rect()}}; });
}

void TableColumnMark::markPainted(QWidget *widget, const QString &table, Part part, Cells cells)
{
    new TableColumnMark(widget, table, part, [cells = std::move(cells)] { return numbered(cells()); });
}

void TableColumnMark::markRows(QAbstractItemView *view, const QString &table, RowCells cells)
{
    new TableColumnMark(view->viewport(), table, Part::Cells, [view, cells = std::move(cells)] {
        const QModelIndex row = firstRow(view);
        return row.isValid() ? numbered(cells(view->visualRect(row))) : QMap<int, QRect>{};
    });
}

const TableColumnMark *TableColumnMark::of(const QWidget *widget)
{
    return widget->findChild<TableColumnMark *>(QStringLiteral("tableColumnMark"), Qt::FindDirectChildrenOnly);
}

QMap<int, QRect> TableColumnMark::cells() const
{
    return m_cells();
}
