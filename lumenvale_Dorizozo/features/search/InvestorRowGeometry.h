// Where the parts of one investor row stand: computed from the row's cells, its expanded flag
// and the row's rectangle, and shared by the delegate's painting, its row heights and its
// hit-testing, so a click lands on what was drawn.
#pragma once

#include "features/search/InvestorRowCells.h"
#include "ui/TableColumns.h"

#include <QFont>
#include <QList>
#include <QRectF>

struct InvestorRowGeometry
{
    enum class Hit { Row, Shortlist, Link, ExpandDescription, ExpandReasoning };

    enum Column { ShortlistColumn, NameColumn, RoleColumn, LocationColumn, CategoriesColumn, FitColumn, ReasoningColumn };
    // The seven columns from the row's left edge: 12 of padding, cells 12 apart, 12 after the
    // last. The column headers stand on the same rectangles, so each column is as wide as the
    // wider of its header and its cells, and no wider: a whole row fits a 1440-pixel window beside
    // the sidebar; a narrower one scrolls sideways.
    static const TableColumns &columns();
    // The name the header, the rows and the placeholder rows mark their columns with.
    static QString tableName();
    static constexpr double verticalPadding = 12;
    static constexpr double expandButtonSide = 24;

    // The fonts every row draws with, made once from a family.
    struct Fonts
    {
        explicit Fonts(const QFont &base);
        QFont body;
        QFont name;
        QFont type;
    };

    static InvestorRowGeometry layout(const InvestorRowCells &cells, bool expanded, const Fonts &fonts, const QRectF &row);
    // The height of a row of these cells; a collapsed row's height is the same for every row.
    static double heightOf(const InvestorRowCells &cells, bool expanded, const Fonts &fonts);
    static double collapsedHeight(const Fonts &fonts);
    // The room a bullet point's "•" takes before its words in the reasoning column.
    static double bulletWidth(const QFont &body);

    Hit hitTest(const QPointF &point) const;

    bool expanded = false;
    QRectF row;
    QRectF shortlistButton;
    QRectF name;
    QRectF type;
    QRectF link;
    QRectF role;
    QRectF description;
    QRectF expandDescription;
    QRectF location;
    QRectF locationGroup;
    QRectF categories;
    QRectF categoryGroups;
    QRectF fit;
    QRectF reasoning;
    // Empty unless the reasoning cell shows a text.
    QRectF expandReasoning;
    // Collapsed cells show at most this many lines of their texts; 0 for all lines.
    int descriptionLines = 2;
    int detailLines = 1;
    int reasoningLines = 2;
};

// Measuring and drawing a text wrapped to a width, cut to a number of lines with "…".
namespace WrappedText {
double height(const QString &text, const QFont &font, double width, int maxLines);
void draw(QPainter &painter, const QRectF &area, const QString &text, const QFont &font, const QColor &color, int maxLines);
} // namespace WrappedText
