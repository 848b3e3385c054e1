// The pieces the detail sheet's cards share: the rounded card on its light fill, a wrapping
// text label, the notice of a change not stored, and the disclosure button that opens and closes a part of a card.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class CardFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QUrl;
class QVBoxLayout;
class QWidget;

namespace DetailParts {

// A card filled with F4F4F4 at 50 %, corner radius 24, padded on every side; its stack is
// returned through stack.
CardFrame *sectionCard(const QString &objectName, int padding, int spacing, QVBoxLayout **stack, QWidget *parent);

// A label that wraps without a line limit.
QLabel *wrappedText(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color, QWidget *parent);

// A hidden red wrapping label that says why a change of the sheet was not stored.
QLabel *failureNotice(const QString &objectName, QWidget *parent);

// A chrome-less button: the title, then a chevron (down when open, right when closed).
QPushButton *disclosureButton(const QString &objectName, const QString &title, int pixelSize, QFont::Weight weight,
                              const QColor &color, QWidget *parent);
void setDisclosureOpen(QPushButton *button, bool open);

// A grey icon that opens a web address (through WebLinks, so only http and https).
QToolButton *linkButton(const QString &objectName, const QUrl &url, const QString &icon, int size, QWidget *parent);

} // namespace DetailParts
