// A question with its own buttons, asked in a window-modal message box over a window and awaited:
// the answer is the button the founder clicked, or none when the box closed unanswered (Escape,
// its window going away).
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <optional>

namespace QuestionBox {

struct Button
{
    QString text;
    QMessageBox::ButtonRole role;
    QString objectName;
};

struct Question
{
    QMessageBox::Icon icon = QMessageBox::Question;
    QString objectName;
    QString title;
    QString text;
    QString informativeText;
    QList<Button> buttons;
    // The button that Return presses.
    int defaultButton = 0;
};

// The index in question.buttons of the button clicked; nothing without a parent or an answer.
QCoro::Task<std::optional<int>> ask(QPointer<QWidget> parent, Question question);

} // namespace QuestionBox
