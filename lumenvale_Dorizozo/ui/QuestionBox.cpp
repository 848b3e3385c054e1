#include "ui/QuestionBox.h"

#include "models/Palette.h"
#include "platform/SignalWait.h"
#include "ui/CentredOverWindow.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QLayout>

namespace QuestionBox {

namespace {

// The index of the button that keeps the founder's work, as Question says; -1 when none does.
qsizetype keepingButton(const QList<Button> &buttons)
{
    for (const QMessageBox::ButtonRole role : {QMessageBox::AcceptRole, QMessageBox::RejectRole}) {
        for (qsizetype index = 0; index < buttons.size(); ++index) {
            if (buttons.at(index).role == role)
                return index;
        }
    }
    return -1;
}

} // namespace

QMessageBox *styledBox(const QString &title, const QString &text, QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    box->setFont(TextStyle::font(14));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Palette::pureWhite());
    palette.setColor(QPalette::WindowText, Palette::inkBlack());
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    CentredOverWindow::keep(box);
    return box;
}

QPushButton *styledButton(const QString &text, bool isDefault)
{
    PillButton::Style style = isDefault ? PillButton::primary() : PillButton::secondary();
    style.fontPixelSize = 14;
    style.height = 36;
    return new PillButton(text, style);
}

void openStyled(QMessageBox *box)
{
    // Set last: the box lays itself out anew when its texts change.
    if (QLayout *layout = box->layout())
        layout->setContentsMargins(24, 20, 24, 20);
    box->open();
}

QCoro::Task<std::optional<int>> ask(QPointer<QWidget> parent, Question question)
{
    if (!parent)
        co_return std::nullopt;
    QPointer<QMessageBox> box = styledBox(question.title, question.text, parent);
    box->setObjectName(question.objectName);
    box->setInformativeText(question.informativeText);
    const qsizetype keeping = keepingButton(question.buttons);
    QList<QAbstractButton *> buttons;
    for (qsizetype index = 0; index < question.buttons.size(); ++index) {
        const Button &button = question.buttons.at(index);
        QPushButton *added = styledButton(button.text, index == keeping);
        added->setObjectName(button.objectName);
        box->addButton(added, button.role);
        buttons.append(added);
    }
    if (keeping >= 0)
        box->setDefaultButton(static_cast<QPushButton *>(buttons.at(keeping)));
    openStyled(box);
    // The answer is read before the box goes; one destroyed unanswered has none.
    const bool answered = co_await SignalWait(static_cast<QDialog *>(box.data()), &QDialog::finished);
    if (!answered || !box)
        co_return std::nullopt;
    const qsizetype clicked = buttons.indexOf(box->clickedButton());
    box->deleteLater();
    co_return clicked < 0 ? std::nullopt : std::optional<int>(int(clicked));
}

} // namespace QuestionBox
