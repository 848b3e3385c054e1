/*
 * Wraps text with QTextLayout for both measuring and painting, so that a height computed
 * beforehand matches what is drawn later. One shared layout routine breaks the lines; the
 * measuring side counts them and the painting side draws them. On top of that sits the expandable
 * block, whose text part is plain or bulleted and whose chevron is placed from the same text
 * height that the owner uses to size the row.
 */
#include "features/shortlist/ExpandableText.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <climits>

namespace {

const QString bulletMark = QStringLiteral("•");

// The lines of text wrapped to width, at most maxLines (0: all), as laid out by QTextLayout.
struct WrappedLines
{
    QTextLayout layout;
    int lineCount = 0;
    bool truncated = false;
};

void layOut(WrappedLines &wrapped, const QString &text, const QFont &font, int width, int maxLines)
{
    wrapped.layout.setText(text);
    wrapped.layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapped.layout.setTextOption(option);
    const QFontMetrics metrics(font);
    wrapped.layout.beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = wrapped.layout.createLine();
        if (!line.isValid())
            break;
        // One line beyond the limit is requested before stopping. With maxLines 2, a text that
        // fits exactly ends at an invalid third line, while a valid third line proves that
        // something was cut off.
        if (maxLines > 0 && wrapped.lineCount == maxLines) {
            wrapped.truncated = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Lines advance by the same lineSpacing that wrappedHeight() multiplies by, which keeps
        // the painted lines within the measured height.
        y += metrics.lineSpacing();
        ++wrapped.lineCount;
    }
    wrapped.layout.endLayout();
}

} // namespace

QStringList ExpandableText::bulletSegments(const QString &text)
{
    QStringList kept;
    // "• a • b" splits into an empty part, " a " and " b "; the first is dropped. Text standing
    // before the first mark is kept and becomes a bullet of its own.
    for (const QString &segment : text.split(bulletMark)) {
        if (!segment.trimmed().isEmpty())
            kept.append(segment);
    }
    return kept;
}

int ExpandableText::wrappedHeight(const QString &text, const QFont &font, int width, int maxLines)
{
    WrappedLines wrapped;
    layOut(wrapped, text, font, width, maxLines);
    return std::max(1, wrapped.lineCount) * QFontMetrics(font).lineSpacing();
}

void ExpandableText::paintWrapped(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                                  int maxLines)
{
    WrappedLines wrapped;
    layOut(wrapped, text, font, rect.width(), maxLines);
    painter->save();
    painter->setPen(color);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    for (int index = 0; index < wrapped.lineCount; ++index) {
        const QTextLine line = wrapped.layout.lineAt(index);
        // Each line carries its own position inside the layout.
        if (wrapped.truncated && index == wrapped.lineCount - 1) {
            // Takes everything from the start of the last permitted line to the end of the text,
            // not just what fitted there, so that elidedText() has an overflow to replace with an
            // ellipsis. simplified() folds line breaks and runs of spaces into single spaces for
            // this one line.
            const QString rest = text.mid(line.textStart());
            const QRect lastLine(rect.left(), rect.top() + qRound(line.position().y()), rect.width(), metrics.lineSpacing());
            painter->drawText(lastLine, Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(rest.simplified(), Qt::ElideRight, rect.width()));
        } else {
            line.draw(painter, rect.topLeft());
        }
    }
    painter->restore();
}

int ExpandableText::textHeight(const QString &text, int width, bool expanded, int fontSize)
{
    const QFont font = TextStyle::font(fontSize);
    // Collapsed text is measured as one plain run even when it holds bullets, just as paint()
    // draws it. An empty text takes one line here but no height once expanded.
    if (!expanded)
        return wrappedHeight(text, font, width, 2);
    if (!text.contains(bulletMark))
        return text.isEmpty() ? 0 : wrappedHeight(text, font, width, 0);
    const QStringList segments = bulletSegments(text);
    const int textWidth = width - QFontMetrics(font).horizontalAdvance(bulletMark) - 6;
    int height = 0;
    for (const QString &segment : segments)
        height += wrappedHeight(segment.trimmed(), font, textWidth, 0);
    // Spacing goes between segments only: two of 1 and 2 lines at a line spacing of 17 give 17 +
    // 34 + 8 = 59. The max() keeps a text of bare marks, with no segments, at 0 instead of -8.
    return height + std::max<int>(0, static_cast<int>(segments.size()) - 1) * bulletSpacing;
}

int ExpandableText::height(const QString &text, int width, bool expanded, int fontSize)
{
    return textHeight(text, width, expanded, fontSize) + spacing + chevronRowHeight;
}

QRect ExpandableText::chevronRect(const QRect &rect, const QString &text, bool expanded, int fontSize)
{
    const int top = rect.top() + textHeight(text, rect.width(), expanded, fontSize) + spacing + 4;
    // QRect::right() is the last column inside the rectangle, hence the + 1: for left 0 and width
    // 100 the chevron covers 82 to 99.
    return QRect(rect.right() - chevronSize + 1, top, chevronSize, chevronSize);
}

void ExpandableText::paint(QPainter *painter, const QRect &rect, const QString &text, bool expanded, const QColor &color, int fontSize)
{
    const QFont font = TextStyle::font(fontSize);
    if (!expanded || !text.contains(bulletMark)) {
        // paintWrapped() ignores the height of its rectangle and stops by maxLines, so a very
        // large one does; the division by 4 leaves room to add the top without overflowing an int.
        paintWrapped(painter, QRect(rect.left(), rect.top(), rect.width(), INT_MAX / 4), text, font, color, expanded ? 0 : 2);
    } else {
        const int bulletWidth = QFontMetrics(font).horizontalAdvance(bulletMark);
        int top = rect.top();
        for (const QString &segment : bulletSegments(text)) {
            const QString shown = segment.trimmed();
            painter->save();
            painter->setPen(color);
            painter->setFont(font);
            painter->drawText(QRect(rect.left(), top, bulletWidth, QFontMetrics(font).lineSpacing()), Qt::AlignLeft | Qt::AlignTop, bulletMark);
            painter->restore();
            const QRect textRect(rect.left() + bulletWidth + 6, top, rect.width() - bulletWidth - 6, INT_MAX / 4);
            paintWrapped(painter, textRect, shown, font, color, 0);
            // The gap is added after the last segment too, but that does no harm because the
            // chevron is placed by chevronRect() and not from top.
            top += wrappedHeight(shown, font, textRect.width(), 0) + bulletSpacing;
        }
    }
    const QRect chevron = chevronRect(rect, text, expanded, fontSize);
    const QPixmap glyph = Icons::pixmap(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), QSize(10, 10),
                                        Palette::steelGray(), painter->device()->devicePixelRatioF());
    painter->drawPixmap(chevron.adjusted(4, 4, -4, -4), glyph);
}
