#include "ui/TextStyle.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>

QFont TextStyle::font(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QLabel *TextStyle::label(const QString &text, int pixelSize, QFont::Weight weight, QColor color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    apply(label, pixelSize, weight, color);
    return label;
}

void TextStyle::apply(QLabel *label, int pixelSize, QFont::Weight weight, QColor color)
{
    label->setFont(font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void TextStyle::holdWrappedText(QLabel *label, int width)
{
    label->setWordWrap(true);
    label->setFixedWidth(width);
    // An empty label has no height for any width (-1): it holds none.
    label->setMinimumHeight(std::max(0, label->heightForWidth(width)));
}
