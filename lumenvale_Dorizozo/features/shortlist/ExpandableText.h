// A long text of a shortlist row, painted: at most two lines until its row is expanded, then in
// full (as a bullet list when it holds "•"), with a chevron underneath that asks the owner to
// expand or collapse the row. Also the wrapped-text measuring and painting the rows share.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

class ExpandableText
{
public:
    static constexpr int spacing = 4;
    static constexpr int chevronSize = 18; // a 10-point glyph padded by 4
    static constexpr int chevronRowHeight = 4 + chevronSize;
    static constexpr int bulletSpacing = 8;

    // The parts between "•" that hold more than white space, untrimmed, in order.
    static QStringList bulletSegments(const QString &text);

    // Height of the text wrapped to width, limited to maxLines (0: no limit); one line when empty.
    static int wrappedHeight(const QString &text, const QFont &font, int width, int maxLines);
    // Paints the text wrapped into rect, at most maxLines (0: no limit), the last one elided.
    static void paintWrapped(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color, int maxLines);

    // The whole height: the text part, the spacing and the chevron row.
    static int height(const QString &text, int width, bool expanded, int fontSize);
    // Where the chevron lies when the text is painted into rect (top-aligned).
    static QRect chevronRect(const QRect &rect, const QString &text, bool expanded, int fontSize);
    static void paint(QPainter *painter, const QRect &rect, const QString &text, bool expanded, const QColor &color, int fontSize);

private:
    static int textHeight(const QString &text, int width, bool expanded, int fontSize);
};
