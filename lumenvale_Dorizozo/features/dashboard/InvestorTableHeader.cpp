#include "features/dashboard/InvestorTableHeader.h"

#include "features/dashboard/StepRowPainting.h"
#include "models/Palette.h"
#include "ui/TableColumnMark.h"

#include <QPainter>

#include <algorithm>
#include <limits>

QList<TableColumn> InvestorTableHeader::investorColumns()
{
    return {{QStringLiteral("Name & Type"), 160},
            {QStringLiteral("Role & Description"), 260},
            {QStringLiteral("Location"), 180},
            {QStringLiteral("Categories"), 260},
            {QStringLiteral("Investor Fit"), 180, Qt::AlignHCenter}};
}

QList<TableColumn> InvestorTableHeader::researchColumns()
{
    return {{QStringLiteral("Name"), 220},
            {QStringLiteral("Headline"), 220},
            {QStringLiteral("Location"), 150},
            {QStringLiteral("Investor Fit"), 200},
            {QStringLiteral("Reason to Contact"), 200}};
}

QList<TableColumn> InvestorTableHeader::crmColumns()
{
    return {{QStringLiteral("Contact Status"), 160},
            {QString(), 50, Qt::AlignHCenter},
            {QStringLiteral("Name"), 220},
            {QStringLiteral("Headline"), 220},
            {QStringLiteral("Location"), 150},
            {QStringLiteral("Investor Fit"), 200},
            {QStringLiteral("Reason to Contact"), 240}};
}

TableColumns InvestorTableHeader::geometry(const QList<TableColumn> &columns, int inset, int rowWidth)
{
    QList<int> widths;
    for (const TableColumn &column : columns)
        widths.append(column.width);
    return TableColumns(widths, columnSpacing, inset, inset).fittedTo(rowWidth);
}

QList<QRect> InvestorTableHeader::cellRects(const QList<TableColumn> &columns, const QRect &row, int inset)
{
    return geometry(columns, inset, row.width()).cellRects(row);
}

QRect InvestorTableHeader::rowRect(const QList<TableColumn> &columns, const QRect &itemRect, int inset, int height)
{
    return {itemRect.left(), itemRect.top(), std::min(itemRect.width(), totalWidth(columns, inset)), height};
}

int InvestorTableHeader::totalWidth(const QList<TableColumn> &columns, int inset)
{
    return geometry(columns, inset, std::numeric_limits<int>::max()).rowWidth();
}

void InvestorTableHeader::markRowsOf(QAbstractItemView *view) const
{
    TableColumnMark::markRows(view, m_table, [columns = m_columns, inset = m_inset](const QRect &itemRect) {
        const QRect row = rowRect(columns, itemRect, inset, itemRect.height());
        return geometry(columns, inset, row.width()).cellRects(row);
    });
}

InvestorTableHeader::InvestorTableHeader(QList<TableColumn> columns, int inset, const QString &table, QWidget *parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
    , m_inset(inset)
    , m_table(table)
{
    setObjectName(QStringLiteral("investorTableHeader"));
    setFixedHeight(sizeHint().height());
    TableColumnMark::markPainted(this, table, TableColumnMark::Part::Header, [this] {
        const QRect row = rowRect(m_columns, rect(), m_inset, height());
        return geometry(m_columns, m_inset, row.width()).cellRects(row);
    });
}

QStringList InvestorTableHeader::titles() const
{
    QStringList titles;
    for (const TableColumn &column : m_columns)
        titles.append(column.title);
    return titles;
}

QSize InvestorTableHeader::sizeHint() const
{
    return {totalWidth(m_columns, m_inset), StepRowPainting::linesHeight(StepRowPainting::font(12, QFont::Medium), 1) + 4};
}

void InvestorTableHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont titleFont = StepRowPainting::font(12, QFont::Medium);
    const QList<QRect> cells = cellRects(m_columns, rowRect(m_columns, rect(), m_inset, height() - 4), m_inset);
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        StepRowPainting::paintText(&painter, cells[i], m_columns[i].title, titleFont, Palette::steelGray(), 1,
                                   m_columns[i].alignment | Qt::AlignVCenter);
}
