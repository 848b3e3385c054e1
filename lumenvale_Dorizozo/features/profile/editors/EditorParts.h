// View pieces the outreach editors share (and the settings window reuses): the accent info
// icon and its popover card, the info button that opens such a card, the add-item button,
// and the placeholder-backed text editor of the cards.
#pragma once

#include <QIcon>
#include <QList>
#include <QPlainTextEdit>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace EditorParts {

// The symbol at 12 pt in the accent colour.
QIcon infoIconImage(const QString &symbol);
// A 240 pt card: a semibold title over 11 pt texts, the last one in grey.
QWidget *infoPopoverCard(const QString &title, const QStringList &texts);
// A plain button showing infoIconImage("questionmark.circle.fill") that toggles a popover
// holding infoPopoverCard(title, texts).
QToolButton *infoButton(const QString &title, const QStringList &texts, QWidget *parent);
// The frameless single-line field of a card header (type, title), semibold in dark ink.
QLineEdit *cardTitleField(const QString &placeholder, int pixelSize, QWidget *parent);
// The "line.3.horizontal" handle of a movable card; its menu moves the card up (-1) or down (+1).
QToolButton *moveHandle(QWidget *parent, const std::function<void(int offset)> &move);
// "plus.circle.fill" and the text (shown as written, "&" included) in the accent colour on a
// faint rounded plate.
QPushButton *addItemButtonLabel(const QString &text, QWidget *parent);

} // namespace EditorParts

// A multi-line editor on a translucent white box with its placeholder behind the text, at
// least minimumHeight high and growing with its content.
class CardTextEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    CardTextEditor(const QString &placeholder, int minimumHeight, QWidget *parent = nullptr);
    // Shows the text unless it is already shown, so the caret stays where the user left it.
    void showText(const QString &text);
    QSize sizeHint() const override;

private:
    int m_minimumHeight;
};
