#include "ui/SheetDialog.h"

#include <QKeyEvent>
#include <QPushButton>

void SheetDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void SheetDialog::showEvent(QShowEvent *event)
{
    // A push button in a dialog is auto-default unless told otherwise: it would become the
    // default button once clicked or focused.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    QDialog::showEvent(event);
}
