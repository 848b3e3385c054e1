// The drawing pieces the dashboard's painted tables share: the rounded row frame, placeholder
// bars, one elided text line or a wrapped block, the fit badge and the matching card, and the
// LinkedIn mark. Delegates call them with the row's rectangle; nothing here holds state.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace StepRowPainting {

// Background "F4F4F4" at the given opacity, radius 8, outlined in "D1D5DB" at 20 %.
void paintRowFrame(QPainter *painter, const QRectF &rect, double fillOpacity, const QColor &outline);
void paintRowFrame(QPainter *painter, const QRectF &rect, double fillOpacity = 0.5);
// A rounded placeholder bar in "D1D5DB" at the given opacity.
void paintBar(QPainter *painter, const QRectF &bar, double opacity = 1.0, double radius = 4);
// Text in a cell: one elided line, or up to maxLines wrapped lines with the last one elided.
void paintText(QPainter *painter, const QRect &cell, const QString &text, const QFont &font, const QColor &color, int maxLines = 1,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The height maxLines lines of the font take.
int linesHeight(const QFont &font, int maxLines);
// The fit badge (InvestorScoreView): a ring alone centred in the cell, with its labels from the left.
void paintScoreBadge(QPainter *painter, const QRect &cell, qint64 score, bool showLabels);
// The matching card (MinimalProcessingView) centred in the cell.
void paintWorking(QPainter *painter, const QRect &cell);
// The LinkedIn mark in a square, tinted.
void paintLinkedInMark(QPainter *painter, const QRect &square, const QColor &tint);

// The system font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace StepRowPainting
