// Labels in the system font at a pixel size, weight and colour, the way every screen of the
// shell writes its texts. A label shows its text as plain text, so names and messages from
// outside can never render as markup; a screen that draws its own markup sets rich text itself.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

class TextStyle
{
public:
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    static QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, QColor color, QWidget *parent);
    static void apply(QLabel *label, int pixelSize, QFont::Weight weight, QColor color);
    // Gives a wrapped label the width and the height its lines need at that width: a label placed
    // with an alignment gets only its size hint from the layout, which wraps it too narrow or cuts
    // its lines. Call it again after changing the text.
    static void holdWrappedText(QLabel *label, int width);
};
