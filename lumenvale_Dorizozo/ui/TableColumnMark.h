// Tells whoever reads a drawn screen where a table's columns stand in a widget: a header part
// that stands on one column, or a widget that paints a header or rows on the table's columns.
// The screen audit reads these marks to check that each header stands over its column of cells,
// that what a row paints stays inside its columns and that a row fits the window.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractItemView;
class QWidget;

class TableColumnMark : public QObject
{
    Q_OBJECT
public:
    enum class Part { Header, Cells };
    // The cells of the columns the widget draws, in its own coordinates as it stands now.
    using Cells = std::function<QList<QRect>()>;
    // The cells of a painted row, from the row's item rectangle.
    using RowCells = std::function<QList<QRect>(const QRect &itemRect)>;

    // A header part that stands on one column: its own rectangle is the column's.
    static void markHeader(QWidget *header, const QString &table, int column);
    // A widget that paints a header or cells on every column of the table.
    static void markPainted(QWidget *widget, const QString &table, Part part, Cells cells);
    // An item view whose delegate paints the rows: the cells stand where the first row's do.
    static void markRows(QAbstractItemView *view, const QString &table, RowCells cells);
    // The widget's own mark, or null.
    static const TableColumnMark *of(const QWidget *widget);

    QString table() const { return m_table; }
    Part part() const { return m_part; }
    // Column -> its cell in the widget's coordinates; empty when nothing is drawn.
    QMap<int, QRect> cells() const;

private:
    TableColumnMark(QWidget *widget, QString table, Part part, std::function<QMap<int, QRect>()> cells);

    QString m_table;
    Part m_part;
    std::function<QMap<int, QRect>()> m_cells;
};
