// The pieces the warning popups share: the tinted icon disc, wrapped centred texts, and the
// light and dark cards they sit on.
#pragma once

#include <QColor>
#include <QString>

class CardFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace PopupParts {

// A disc in the accent at 15 % (56 by 56 unless told) with the symbol in the accent (24 points).
QWidget *iconDisc(const QString &systemImageName, QWidget *parent = nullptr, int diameter = 56, int symbolSize = 24);

// A centred label that wraps within maxWidth and grows in height to fit.
QLabel *wrappedLabel(const QString &text, int pixelSize, int weight, const QColor &color, int maxWidth, QWidget *parent = nullptr);

// A 400-point card padded by 32 with a vertical centred stack spaced by 24.
CardFrame *lightCard(QVBoxLayout **stack);
CardFrame *darkCard(QVBoxLayout **stack);

QColor darkCardFill();   // white level 0.12
QColor darkCardBorder(); // white at 10 %

} // namespace PopupParts
