#include "features/search/AngelInvestorSkeletonRowView.h"

#include "features/search/InvestorRowGeometry.h"
#include "ui/AnimationClock.h"
#include "ui/SystemColors.h"
#include "ui/TableColumnMark.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace SkeletonRowLayout {

struct Bar
{
    double width;
    double height;
    double radius = 4;
};

// One column's bars: centred in the column's cell or from its left edge, lines from the top.
struct Column
{
    bool centred;
    QList<QList<Bar>> lines;
};

// In the order of the table's columns (InvestorRowGeometry::Column).
const QList<Column> &columns()
{
    static const QList<Column> layout{
        {true, {{{24, 24, 12}}}},
        {false, {{{100, 14}}, {{16, 16}, {16, 16}}}},
        {false, {{{180, 14}}, {{220, 12}}, {{150, 12}}}},
        {false, {{{140, 14}}, {{100, 12}}}},
        {false, {{{160, 14}}, {{120, 12}}}},
        {true, {{{120, 40}}}},
        {true, {{{180, 12}}, {{150, 12}}}},
    };
    return layout;
}

double linesHeight(const Column &column)
{
    double height = 0;
    for (const QList<Bar> &line : column.lines) {
        double tallest = 0;
        for (const Bar &bar : line)
            tallest = std::max(tallest, bar.height);
        height += tallest;
    }
    return height + 6 * (column.lines.size() - 1);
}

// Draws the column's bars in its cell; a bar longer than the cell is as long as the cell.
void paintColumn(QPainter &painter, const Column &column, const QRectF &cell)
{
    double top = cell.center().y() - linesHeight(column) / 2;
    for (const QList<Bar> &line : column.lines) {
        double lineWidth = 0;
        double tallest = 0;
        for (const Bar &bar : line) {
            lineWidth += bar.width;
            tallest = std::max(tallest, bar.height);
        }
        lineWidth = std::min(lineWidth + 8 * (line.size() - 1), cell.width());
        // A stack of bars is leading-aligned; the column's frame centres or leads the stack.
        double x = column.centred ? cell.left() + (cell.width() - lineWidth) / 2 : cell.left();
        for (const Bar &bar : line) {
            const double width = std::min(bar.width, cell.right() - x);
            if (width <= 0)
                break;
            painter.drawRoundedRect(QRectF(x, top + (tallest - bar.height) / 2, width, bar.height), bar.radius, bar.radius);
            x += width + 8;
        }
        top += tallest + 6;
    }
}

} // namespace SkeletonRowLayout

AngelInvestorSkeletonRowView::AngelInvestorSkeletonRowView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("angelInvestorSkeletonRow"));
    setFixedHeight(rowHeight);
    setMinimumWidth(InvestorRowGeometry::columns().rowWidth());
    TableColumnMark::markPainted(this, InvestorRowGeometry::tableName(), TableColumnMark::Part::Cells,
                                 [this] { return InvestorRowGeometry::columns().cellRects(rect()); });
    new AnimatedWidgetHelper(this);
}

QSize AngelInvestorSkeletonRowView::sizeHint() const
{
    return {InvestorRowGeometry::columns().rowWidth(), rowHeight};
}

double AngelInvestorSkeletonRowView::fillOpacity(bool isAnimating, qint64 sinceShownMs)
{
    if (!isAnimating)
        return 0.2;
    const double legs = static_cast<double>(std::max<qint64>(0, sinceShownMs)) / 1000.0;
    const double within = legs - std::floor(legs);
    const bool returning = static_cast<qint64>(std::floor(legs)) % 2 == 1;
    const double towardFaint = returning ? 1.0 - within : within;
    return 0.2 - 0.1 * towardFaint;
}

void AngelInvestorSkeletonRowView::paint(QPainter &painter, const QRectF &row, double fillOpacity)
{
    using namespace SkeletonRowLayout;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::gray(fillOpacity));
    const TableColumns &cells = InvestorRowGeometry::columns();
    for (int column = 0; column < cells.count(); ++column)
        paintColumn(painter, columns().at(column), cells.cellRect(row, column));
    painter.restore();
}

void AngelInvestorSkeletonRowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_isAnimating)
        return;
    m_isAnimating = true;
    m_shownAtMs = AnimationClock::shared().elapsedMs();
}

void AngelInvestorSkeletonRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), fillOpacity(m_isAnimating, AnimationClock::shared().elapsedMs() - m_shownAtMs));
}
