#include "features/search/InvestorRowGeometry.h"

#include "features/search/MinimalProcessingView.h"
#include "ui/InvestorScoreView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace WrappedText {

namespace {

// Lays the text out in lines of the width; stops after maxLines (0: no limit). True when the
// text runs on past the last line laid out.
bool layoutLines(QTextLayout &layout, double width, int maxLines)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    bool cut = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (maxLines > 0 && lines == maxLines) {
            cut = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return cut;
}

} // namespace

double height(const QString &text, const QFont &font, double width, int maxLines)
{
    const QFontMetricsF metrics(font);
    if (maxLines == 1 || text.isEmpty())
        return metrics.height();
    QTextLayout layout(text, font);
    layoutLines(layout, width, maxLines);
    return std::max(metrics.height(), layout.boundingRect().height());
}

void draw(QPainter &painter, const QRectF &area, const QString &text, const QFont &font, const QColor &color, int maxLines)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    if (maxLines == 1) {
        painter.drawText(QRectF(area.left(), area.top(), area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, area.width()));
        return;
    }
    QTextLayout layout(text, font);
    const bool cut = layoutLines(layout, area.width(), maxLines);
    // The line made past the limit has no place of its own: it is not drawn.
    const int count = cut ? std::min(maxLines, layout.lineCount()) : layout.lineCount();
    for (int index = 0; index < count; ++index) {
        const QTextLine line = layout.lineAt(index);
        if (cut && index == count - 1) {
            // The last line shown ends in "…" when the text goes on.
            const QString rest = text.mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            painter.drawText(QRectF(area.left(), area.top() + line.y(), area.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(rest, Qt::ElideRight, area.width()));
        } else {
            line.draw(&painter, area.topLeft());
        }
    }
}

} // namespace WrappedText

namespace InvestorRowLayout {

double columnWidth(InvestorRowGeometry::Column column)
{
    return InvestorRowGeometry::columns().width(column);
}

double lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

double reasoningTextHeight(const InvestorRowCells &cells, bool expanded, const InvestorRowGeometry::Fonts &fonts)
{
    const double width = columnWidth(InvestorRowGeometry::ReasoningColumn);
    if (!expanded)
        return WrappedText::height(cells.reasoningText, fonts.body, width, 2);
    if (cells.reasoningRows.isEmpty())
        return WrappedText::height(cells.reasoningText, fonts.body, width, 0);
    const double bulletWidth = InvestorRowGeometry::bulletWidth(fonts.body);
    double total = 0;
    for (const ReasoningLine &row : cells.reasoningRows)
        total += WrappedText::height(row.text, fonts.body, row.isBullet ? width - bulletWidth : width, 0) + 8;
    return total - 8;
}

struct CellHeights
{
    double name = 0;
    double role = 0;
    double description = 0;
    double location = 0;
    double locationGroup = 0;
    double categories = 0;
    double categoryGroups = 0;
    double fit = 0;
    double reasoningText = 0;
    double reasoning = 0;
};

CellHeights measure(const InvestorRowCells &cells, bool expanded, const InvestorRowGeometry::Fonts &fonts)
{
    const double line = lineHeight(fonts.body);
    const int detailLines = expanded ? 0 : 1;
    CellHeights heights;
    heights.name = lineHeight(fonts.name) + 4 + lineHeight(fonts.type) + (cells.linkedinUrl ? 4 + 2 + 18 : 0);
    heights.description = WrappedText::height(cells.description, fonts.body, columnWidth(InvestorRowGeometry::RoleColumn), expanded ? 0 : 2);
    heights.role = line + 4 + heights.description + 6 + 4 + InvestorRowGeometry::expandButtonSide;
    heights.location = WrappedText::height(cells.location, fonts.body, columnWidth(InvestorRowGeometry::LocationColumn), detailLines);
    heights.locationGroup = WrappedText::height(cells.locationGroup, fonts.body, columnWidth(InvestorRowGeometry::LocationColumn), detailLines);
    heights.categories = WrappedText::height(cells.categories, fonts.body, columnWidth(InvestorRowGeometry::CategoriesColumn), detailLines);
    heights.categoryGroups = WrappedText::height(cells.categoryGroups, fonts.body, columnWidth(InvestorRowGeometry::CategoriesColumn), detailLines);
    switch (cells.fit) {
    case InvestorRowCells::Fit::Indicator:
        heights.fit = InvestorScoreView::ringHeight;
        break;
    case InvestorRowCells::Fit::Animation:
        heights.fit = MinimalProcessingView::cardHeight;
        break;
    default:
        heights.fit = line;
    }
    switch (cells.reasoning) {
    case InvestorRowCells::Reasoning::Text:
        heights.reasoningText = reasoningTextHeight(cells, expanded, fonts);
        heights.reasoning = heights.reasoningText + 6 + 4 + InvestorRowGeometry::expandButtonSide;
        break;
    case InvestorRowCells::Reasoning::Animation:
        heights.reasoning = MinimalProcessingView::cardHeight;
        break;
    default:
        heights.reasoning = line;
    }
    return heights;
}

double tallest(const CellHeights &heights)
{
    return std::max({heights.name, heights.role, heights.location + 4 + heights.locationGroup,
                     heights.categories + 4 + heights.categoryGroups, heights.fit, heights.reasoning});
}

QRectF columnRect(const QRectF &row, InvestorRowGeometry::Column column, double height)
{
    const QRectF cell = InvestorRowGeometry::columns().cellRect(row, column);
    return {cell.left(), row.center().y() - height / 2, cell.width(), height};
}

} // namespace InvestorRowLayout

double InvestorRowGeometry::bulletWidth(const QFont &body)
{
    return QFontMetricsF(body).horizontalAdvance(QChar(0x2022)) + 6;
}

const TableColumns &InvestorRowGeometry::columns()
{
    static const TableColumns columns({144, 136, 180, 120, 136, 176, 176}, 12, 12, 12);
    return columns;
}

QString InvestorRowGeometry::tableName()
{
    return QStringLiteral("investors");
}

InvestorRowGeometry::Fonts::Fonts(const QFont &base)
    : body(base)
    , name(base)
    , type(base)
{
    body.setPixelSize(14);
    name.setPixelSize(14);
    name.setWeight(QFont::Medium);
    type.setPixelSize(12);
}

double InvestorRowGeometry::collapsedHeight(const Fonts &fonts)
{
    // The tallest collapsed cell: a title over two lines of description and the expand button.
    const double line = InvestorRowLayout::lineHeight(fonts.body);
    const double role = line + 4 + 2 * line + 6 + 4 + expandButtonSide;
    return 2 * verticalPadding + std::max({role, double(MinimalProcessingView::cardHeight), double(InvestorScoreView::ringHeight)});
}

double InvestorRowGeometry::heightOf(const InvestorRowCells &cells, bool expanded, const Fonts &fonts)
{
    if (!expanded)
        return collapsedHeight(fonts);
    return std::max(collapsedHeight(fonts), 2 * verticalPadding + InvestorRowLayout::tallest(InvestorRowLayout::measure(cells, true, fonts)));
}

InvestorRowGeometry InvestorRowGeometry::layout(const InvestorRowCells &cells, bool expanded, const Fonts &fonts, const QRectF &row)
{
    using namespace InvestorRowLayout;
    const CellHeights heights = measure(cells, expanded, fonts);
    const double line = lineHeight(fonts.body);
    InvestorRowGeometry geometry;
    geometry.expanded = expanded;
    geometry.row = row;
    geometry.descriptionLines = expanded ? 0 : 2;
    geometry.detailLines = expanded ? 0 : 1;
    geometry.reasoningLines = expanded ? 0 : 2;

    const QRectF shortlist = columnRect(row, ShortlistColumn, 28);
    geometry.shortlistButton = QRectF(shortlist.center().x() - 14, shortlist.top(), 28, 28);

    const QRectF nameCell = columnRect(row, NameColumn, heights.name);
    geometry.name = QRectF(nameCell.left(), nameCell.top(), nameCell.width(), lineHeight(fonts.name));
    geometry.type = QRectF(nameCell.left(), geometry.name.bottom() + 4, nameCell.width(), lineHeight(fonts.type));
    if (cells.linkedinUrl)
        geometry.link = QRectF(nameCell.left(), geometry.type.bottom() + 4 + 2, 18, 18);

    const QRectF roleCell = columnRect(row, RoleColumn, heights.role);
    geometry.role = QRectF(roleCell.left(), roleCell.top(), roleCell.width(), line);
    geometry.description = QRectF(roleCell.left(), geometry.role.bottom() + 4, roleCell.width(), heights.description);
    geometry.expandDescription = QRectF(roleCell.right() - expandButtonSide, geometry.description.bottom() + 6 + 4, expandButtonSide,
                                        expandButtonSide);

    const QRectF locationCell = columnRect(row, LocationColumn, heights.location + 4 + heights.locationGroup);
    geometry.location = QRectF(locationCell.left(), locationCell.top(), locationCell.width(), heights.location);
    geometry.locationGroup = QRectF(locationCell.left(), geometry.location.bottom() + 4, locationCell.width(), heights.locationGroup);

    const QRectF categoriesCell = columnRect(row, CategoriesColumn, heights.categories + 4 + heights.categoryGroups);
    geometry.categories = QRectF(categoriesCell.left(), categoriesCell.top(), categoriesCell.width(), heights.categories);
    geometry.categoryGroups = QRectF(categoriesCell.left(), geometry.categories.bottom() + 4, categoriesCell.width(), heights.categoryGroups);

    geometry.fit = columnRect(row, FitColumn, heights.fit);
    const QRectF reasoningCell = columnRect(row, ReasoningColumn, heights.reasoning);
    if (cells.reasoning == InvestorRowCells::Reasoning::Text) {
        geometry.reasoning = QRectF(reasoningCell.left(), reasoningCell.top(), reasoningCell.width(), heights.reasoningText);
        geometry.expandReasoning = QRectF(reasoningCell.right() - expandButtonSide, geometry.reasoning.bottom() + 6 + 4,
                                          expandButtonSide, expandButtonSide);
    } else {
        geometry.reasoning = reasoningCell;
    }
    return geometry;
}

InvestorRowGeometry::Hit InvestorRowGeometry::hitTest(const QPointF &point) const
{
    if (shortlistButton.contains(point))
        return Hit::Shortlist;
    if (!link.isEmpty() && link.contains(point))
        return Hit::Link;
    if (expandDescription.contains(point))
        return Hit::ExpandDescription;
    if (!expandReasoning.isEmpty() && expandReasoning.contains(point))
        return Hit::ExpandReasoning;
    return Hit::Row;
}
