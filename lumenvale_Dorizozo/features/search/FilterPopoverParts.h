// The pieces the column filter popovers share: the search row with its Add button, the strip
// of removable term chips, check rows, filled buttons and the popover card itself.
#pragma once

#include "features/search/ColumnFilterActions.h"

#include <QColor>
#include <QFrame>
#include <QScrollArea>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace FilterPopoverParts {

// A white card with a one-point outline, padded 16, its content stacked by spacing.
QFrame *card(QWidget *parent, int width, int cornerRadius, QVBoxLayout **stack, int spacing);
// A text in the given point size and colour.
QLabel *caption(const QString &text, const QColor &color, int pointSize = 11, bool bold = false);
// A flat button whose label sits on a filled rounded rectangle.
QPushButton *filledButton(const QString &text, const QColor &fill, int radius, int horizontalPadding, int verticalPadding);
// A flat icon-only button.
QPushButton *iconButton(const QString &systemImage, const QColor &color, int size = 14);
// The popovers' title line: the title in bold on the left, the "xmark" close button (named
// "closeButton", handed back through `close`) on the right.
QHBoxLayout *titleRow(const QString &title, QPushButton **close);
// A full-width flat row: a check icon, then the text.
QPushButton *checkRow(const QString &text);
void setCheckState(QPushButton *row, ColumnFilterActions::CheckState state);
// Empties a layout; its widgets go later, since one of them may be the sender of the click
// that caused the rebuild.
void clearLayout(QLayout *layout);

} // namespace FilterPopoverParts

// The search field with the magnifying glass and the Add button, which is enabled and
// accented while the field holds any text (blanks included).
class TermSearchRow : public QFrame
{
    Q_OBJECT
public:
    TermSearchRow(const QString &placeholder, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QPushButton *addButton() const { return m_add; }

Q_SIGNALS:
    void addRequested(const QString &text);

private:
    void refreshAddButton();

    QLineEdit *m_field;
    QPushButton *m_add;
};

// The terms as chips in a sideways-scrolling strip, hidden while there is none.
class TermChipStrip : public QScrollArea
{
    Q_OBJECT
public:
    TermChipStrip(const QColor &chipFill, QWidget *parent = nullptr);
    void setTerms(const QStringList &terms);

Q_SIGNALS:
    void removeRequested(const QString &term);

private:
    QColor m_chipFill;
};
