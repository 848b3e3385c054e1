/*
 * Draws the shared pieces of the dashboard's table rows straight onto the delegate's painter.
 * Delegates pass logical rectangles, and the functions that change pen, brush, font or render
 * hints save the painter first and restore it before returning, so one cell's settings never reach
 * the next. Text goes through font metrics or a text layout, while the fit badge is rendered from
 * a real widget into a pixmap kept in Qt's global pixmap cache. Because widgets and pixmaps are
 * involved, the badge must be painted on the GUI thread.
 */
#include "features/dashboard/StepRowPainting.h"

#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/MinimalProcessingView.h"
#include "models/Palette.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/InvestorScoreView.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QTextLayout>

namespace StepRowPainting {

namespace {

// One picture per badge look; the badge is a widget, drawn once and reused by every row.
QPixmap scoreBadgePixmap(qint64 score, bool showLabels, qreal ratio)
{
    // The key holds everything the picture depends on here: score 72 with labels at ratio 2 gives
    // "stepScoreBadge/72/1/2". A further input to the badge's look must join the key, or rows
    // would show a stale picture.
    const QString key = QStringLiteral("stepScoreBadge/%1/%2/%3").arg(score).arg(showLabels).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The widget is never shown or laid out by a parent, so it has to be sized by hand before its
    // size is read.
    InvestorScoreView badge(score, showLabels);
    badge.setAttribute(Qt::WA_DontShowOnScreen);
    badge.adjustSize();
    // The pixmap is allocated in device pixels and then told its ratio: a 40 x 40 badge at ratio
    // 1.5 becomes 60 x 60 pixels that still paint as 40 x 40.
    QPixmap picture(badge.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the transparent fill in place, so the row
    // frame shows around the ring.
    badge.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace

QFont font(int pixelSize, QFont::Weight weight)
{
    return TextStyle::font(pixelSize, weight);
}

void paintRowFrame(QPainter *painter, const QRectF &rect, double fillOpacity, const QColor &outline)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inward on each side puts the 1-pixel outline on whole pixels: an edge at 0
    // moves to 0.5 and its stroke covers 0 to 1, inside the row's rectangle.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(inner, 8, 8);
    painter->fillPath(shape, Palette::withOpacity(Palette::lightGray(), fillOpacity));
    painter->setPen(QPen(outline, 1));
    painter->drawPath(shape);
    painter->restore();
}

void paintRowFrame(QPainter *painter, const QRectF &rect, double fillOpacity)
{
    paintRowFrame(painter, rect, fillOpacity, Palette::withOpacity(Palette::coolGray(), 0.2));
}

void paintBar(QPainter *painter, const QRectF &bar, double opacity, double radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::withOpacity(Palette::coolGray(), opacity));
    painter->drawRoundedRect(bar, radius, radius);
    painter->restore();
}

// Uses the same line spacing as paintText's wrapped block, so a row sized with it fits that block:
// 3 lines at a spacing of 16 need 48.
int linesHeight(const QFont &font, int maxLines)
{
    return QFontMetrics(font).lineSpacing() * maxLines;
}

void paintText(QPainter *painter, const QRect &cell, const QString &text, const QFont &font, const QColor &color, int maxLines,
               Qt::Alignment alignment)
{
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    const QFontMetrics metrics(font);
    // The single-line path turns line breaks into spaces before eliding, so the text stays on one
    // line and the alignment is applied by drawText itself.
    if (maxLines <= 1) {
        const QString single = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter->drawText(cell, static_cast<int>(alignment), metrics.elidedText(single, Qt::ElideRight, cell.width()));
        painter->restore();
        return;
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    for (int line = 0; line < maxLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(cell.width());
        QString part = text.mid(textLine.textStart(), textLine.textLength());
        // The last permitted line takes all the text from its start onward, not just its own
        // wrapped part, so elision shows that something was cut. Text that runs out earlier ends
        // the loop above and is not elided.
        if (line == maxLines - 1)
            part = metrics.elidedText(text.mid(textLine.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, cell.width());
        lines.append(part.trimmed());
    }
    layout.endLayout();
    const int height = metrics.lineSpacing() * static_cast<int>(lines.size());
    // The block is centred by the lines really laid out, not by maxLines. In a cell with top 0 and
    // height 60, three lines of 16 start at 29 - 24 = 5; without AlignVCenter they start at the
    // cell's top.
    int top = cell.top();
    if (alignment & Qt::AlignVCenter)
        top = cell.center().y() - height / 2;
    for (const QString &line : std::as_const(lines)) {
        painter->drawText(QRect(cell.left(), top, cell.width(), metrics.lineSpacing()), static_cast<int>((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
        top += metrics.lineSpacing();
    }
    painter->restore();
}

void paintScoreBadge(QPainter *painter, const QRect &cell, qint64 score, bool showLabels)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : qGuiApp->devicePixelRatio();
    const QPixmap badge = scoreBadgePixmap(score, showLabels, ratio);
    // QPixmap::size counts device pixels, so it is divided by the ratio before being used for
    // placement in logical coordinates.
    const QSize size = badge.size() / ratio;
    // A ring alone stands in the middle of its column; a ring with its labels starts at the
    // column's left edge, under its header, so that the rings of all rows line up.
    const int left = showLabels ? cell.left() : cell.center().x() - size.width() / 2;
    painter->drawPixmap(QPoint(left, cell.center().y() - size.height() / 2), badge);
}

// Paints a single frame for the current clock time; the caller must repaint for movement. All
// cards read the same shared animation and clock, which keeps their rows in step. The card leaves
// 4 pixels free on each side, so a cell 200 wide holds one of 192.
void paintWorking(QPainter *painter, const QRect &cell)
{
    const double height = MinimalProcessingView::cardHeight;
    const QRectF card(cell.left() + 4, cell.center().y() - height / 2, cell.width() - 8, height);
    painter->save();
    MinimalProcessingView::paint(*painter, card, GlobalProcessingAnimation::shared(), AnimationClock::shared().elapsedMs(), font(12));
    painter->restore();
}

void paintLinkedInMark(QPainter *painter, const QRect &square, const QColor &tint)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(square, Icons::pixmap(QStringLiteral("linkedin-icon"), square.size(), tint, ratio));
}

} // namespace StepRowPainting
