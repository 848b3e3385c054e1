// Lays a table's header parts on its columns in a row layout: each part as wide as its column
// and at its column's left edge, the gaps and padding as spacing, and each part marked with its
// column (TableColumnMark) so the screen audit can check it stands over its cells.
#pragma once

#include "ui/TableColumns.h"

#include <QString>

class QHBoxLayout;
class QWidget;

class TableHeaderLayout
{
public:
    // Takes over the row's horizontal margins and spacing; top and bottom margins stay.
    TableHeaderLayout(QHBoxLayout *row, TableColumns columns, QString table);

    // Columns are placed left to right; a column without a header part is left as a gap.
    void place(int column, QWidget *part);
    // Adds the space after the last part up to the end of the row.
    void finish();

private:
    QHBoxLayout *m_row;
    TableColumns m_columns;
    QString m_table;
    int m_end = 0;
};
