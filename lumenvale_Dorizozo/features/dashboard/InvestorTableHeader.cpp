#include "features/dashboard/InvestorTableHeader.h"

#include "features/dashboard/StepRowPainting.h"
#include "models/Palette.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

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
            {QStringLiteral("Investor Fit"), 200, Qt::AlignHCenter},
            {QStringLiteral("Reason to Contact"), 200}};
}

QList<TableColumn> InvestorTableHeader::crmColumns()
{
    return {{QStringLiteral("Contact Status"), 160},
            {QString(), 50, Qt::AlignHCenter},
            {QStringLiteral("Name"), 220},
            {QStringLiteral("Headline"), 220},
            {QStringLiteral("Location"), 150},
            {QStringLiteral("Investor Fit"), 200, Qt::AlignHCenter},
            {QStringLiteral("Reason to Contact"), 240}};
}

QList<QRect> InvestorTableHeader::cellRects(const QList<TableColumn> &columns, const QRect &row, int inset)
{
    // A row narrower than the columns' widths shrinks every column by the same factor.
    const int natural = totalWidth(columns, inset);
    const int fixed = natural - std::accumulate(columns.cbegin(), columns.cend(), 0, [](int sum, const TableColumn &column) { return sum + column.width; });
    const double factor = row.width() >= natural || natural <= fixed ? 1.0 : std::max(0.0, double(row.width() - fixed) / double(natural - fixed));
    QList<QRect> cells;
    int left = row.left() + inset;
    for (const TableColumn &column : columns) {
        const int width = static_cast<int>(column.width * factor);
        cells.append(QRect(left, row.top(), width, row.height()));
        left += width + columnSpacing;
    }
    return cells;
}

QRect InvestorTableHeader::rowRect(const QList<TableColumn> &columns, const QRect &itemRect, int inset, int height)
{
    return {itemRect.left(), itemRect.top(), std::min(itemRect.width(), totalWidth(columns, inset)), height};
}

int InvestorTableHeader::totalWidth(const QList<TableColumn> &columns, int inset)
{
    int width = 2 * inset;
    for (const TableColumn &column : columns)
        width += column.width;
    return width + columnSpacing * static_cast<int>(std::max<qsizetype>(columns.size() - 1, 0));
}

InvestorTableHeader::InvestorTableHeader(QList<TableColumn> columns, int inset, QWidget *parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
    , m_inset(inset)
{
    setObjectName(QStringLiteral("investorTableHeader"));
    setFixedHeight(sizeHint().height());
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
