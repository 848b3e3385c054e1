#include "ui/QuestionBox.h"

#include "platform/SignalWait.h"

#include <QPushButton>

namespace QuestionBox {

QCoro::Task<std::optional<int>> ask(QPointer<QWidget> parent, Question question)
{
    if (!parent)
        co_return std::nullopt;
    QPointer<QMessageBox> box = new QMessageBox(question.icon, question.title, question.text, QMessageBox::NoButton, parent);
    box->setObjectName(question.objectName);
    box->setInformativeText(question.informativeText);
    QList<QAbstractButton *> buttons;
    for (const Button &button : std::as_const(question.buttons)) {
        QPushButton *added = box->addButton(button.text, button.role);
        added->setObjectName(button.objectName);
        buttons.append(added);
    }
    if (question.defaultButton >= 0 && question.defaultButton < buttons.size())
        box->setDefaultButton(static_cast<QPushButton *>(buttons.at(question.defaultButton)));
    box->open();
    // The answer is read before the box goes; one destroyed unanswered has none.
    const bool answered = co_await SignalWait(static_cast<QDialog *>(box.data()), &QDialog::finished);
    if (!answered || !box)
        co_return std::nullopt;
    const qsizetype clicked = buttons.indexOf(box->clickedButton());
    box->deleteLater();
    co_return clicked < 0 ? std::nullopt : std::optional<int>(int(clicked));
}

} // namespace QuestionBox
