#include "ui/TableHeaderLayout.h"

#include "ui/TableColumnMark.h"

#include <QHBoxLayout>
#include <QWidget>

#include <utility>

TableHeaderLayout::TableHeaderLayout(QHBoxLayout *row, TableColumns columns, QString table)
    : m_row(row)
    , m_columns(std::move(columns))
    , m_table(std::move(table))
{
    const QMargins margins = row->contentsMargins();
    row->setContentsMargins(0, margins.top(), 0, margins.bottom());
    row->setSpacing(0);
}

void TableHeaderLayout::place(int column, QWidget *part)
{
    m_row->addSpacing(m_columns.left(column) - m_end);
    part->setFixedWidth(m_columns.width(column));
    m_row->addWidget(part);
    TableColumnMark::markHeader(part, m_table, column);
    m_end = m_columns.left(column) + m_columns.width(column);
}

void TableHeaderLayout::finish()
{
    m_row->addSpacing(m_columns.rowWidth() - m_end);
}
