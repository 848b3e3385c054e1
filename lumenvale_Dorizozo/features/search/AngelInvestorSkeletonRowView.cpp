#include "features/search/AngelInvestorSkeletonRowView.h"

#include "ui/AnimationClock.h"
#include "ui/SystemColors.h"

#include <QPainter>

#include <cmath>

namespace SkeletonRowLayout {

struct Bar
{
    double width;
    double height;
    double radius = 4;
};

// One column: its width, whether its bars are centred, and its bars from the top.
struct Column
{
    double width;
    bool centred;
    QList<QList<Bar>> lines;
};

const QList<Column> &columns()
{
    static const QList<Column> layout{
        {80, true, {{{24, 24, 12}}}},
        {130, false, {{{100, 14}}, {{16, 16}, {16, 16}}}},
        {250, false, {{{180, 14}}, {{220, 12}}, {{150, 12}}}},
        {180, false, {{{140, 14}}, {{100, 12}}}},
        {250, false, {{{160, 14}}, {{120, 12}}}},
        {200, true, {{{120, 40}}}},
        {250, true, {{{180, 12}}, {{150, 12}}}},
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

void paintColumn(QPainter &painter, const Column &column, double left, double centreY)
{
    double top = centreY - linesHeight(column) / 2;
    for (const QList<Bar> &line : column.lines) {
        double lineWidth = 0;
        double tallest = 0;
        for (const Bar &bar : line) {
            lineWidth += bar.width;
            tallest = std::max(tallest, bar.height);
        }
        lineWidth += 8 * (line.size() - 1);
        // A stack of bars is leading-aligned; the column's frame centres or leads the stack.
        double x = column.centred ? left + (column.width - lineWidth) / 2 : left;
        for (const Bar &bar : line) {
            painter.drawRoundedRect(QRectF(x, top + (tallest - bar.height) / 2, bar.width, bar.height), bar.radius, bar.radius);
            x += bar.width + 8;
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
    setMinimumWidth(rowWidth);
    new AnimatedWidgetHelper(this);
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
    double left = row.left() + 16 + 24;
    for (const Column &column : columns()) {
        paintColumn(painter, column, left, row.center().y());
        left += column.width + 20;
    }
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
