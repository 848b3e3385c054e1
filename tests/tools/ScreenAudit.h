// Reads a drawn screen the way a careful reader would and lists what does not read cleanly: a
// label or button whose text does not fit its rectangle, a text cut by the widget that holds it,
// a painted text cut by its clip, a character that no installed font can draw, and in a table
// (widgets marked with TableColumnMark): a header that does not stand over its column of cells,
// a bar or badge a row paints outside its columns, and rows wider than a 1440-pixel window.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace screens {

// The faults of the widget and everything drawn inside it, one line each, in drawing order.
QStringList readingFaults(QWidget *widget);

// One run of text the widget or a child painted, and where it stands in the widget.
struct PaintedText
{
    QString text;
    QRectF area;
};

// The texts the widget and its children paint (item delegates included), in drawing order.
QList<PaintedText> paintedTexts(QWidget *widget);

// The characters of the text that the font, with the fonts it falls back on, has no glyph for.
QString missingGlyphs(const QString &text, const QFont &font);

}
