// A question with its own buttons, asked in a window-modal message box over a window and awaited:
// the answer is the button the founder clicked, or none when the box closed unanswered (Escape,
// its window going away). The box looks like the app's own dialogs: no icon, white, its buttons
// the app's pills (the one Return presses filled with the accent), in the middle of its window.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>

class QPushButton;

#include <optional>

namespace QuestionBox {

// A button's role says what it does to the founder's work: DestructiveRole drops it (Discard,
// Delete, Leave Anyway), AcceptRole carries it on (Save, Keep My Changes), RejectRole leaves it
// as it is (Cancel, OK).
struct Button
{
    QString text;
    QMessageBox::ButtonRole role;
    QString objectName;
};

// Return presses, and the focus starts on, the first AcceptRole button, else the first
// RejectRole one: never one that drops the founder's work.
struct Question
{
    QString objectName;
    QString title;
    QString text;
    QString informativeText;
    QList<Button> buttons;
};

// The index in question.buttons of the button clicked; nothing without a parent or an answer.
QCoro::Task<std::optional<int>> ask(QPointer<QWidget> parent, Question question);
// A message box over parent in the same look, with no buttons yet.
QMessageBox *styledBox(const QString &title, const QString &text, QWidget *parent);
// A button for a styled box: filled with the accent when it is the one Return presses.
QPushButton *styledButton(const QString &text, bool isDefault);
// Opens a styled box, window-modal, with the room around its words that the app's cards have.
void openStyled(QMessageBox *box);

} // namespace QuestionBox
