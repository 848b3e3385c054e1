#include "ui/SheetDialog.h"

#include "ui/CoveredWindowShield.h"

#include <QKeyEvent>
#include <QPointer>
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

void SheetCloseGuard::closeSheet()
{
    if (m_closeSheet)
        m_closeSheet();
}

void SheetDialog::setGuard(SheetCloseGuard *guard)
{
    m_guard = guard;
    guard->m_closeSheet = [dialog = QPointer<SheetDialog>(this)] {
        if (dialog)
            dialog->closeNow();
    };
}

void SheetDialog::closeNow()
{
    m_closing = true;
    done(QDialog::Rejected);
}

void SheetDialog::reject()
{
    if (!m_guard || m_guard->sheetCloseRequested())
        QDialog::reject();
}

void SheetDialog::present()
{
    setWindowModality(Qt::NonModal);
    setResult(0);
    if (QWidget *covered = parentWidget() ? parentWidget()->window() : nullptr; covered && !findChild<CoveredWindowShield *>())
        new CoveredWindowShield(covered, this);
    show();
    raise();
    activateWindow();
}

QWidget *SheetDialog::topmostOver(QWidget *window)
{
    QWidget *top = window;
    for (bool higher = true; higher && top;) {
        higher = false;
        const QList<SheetDialog *> sheets = top->findChildren<SheetDialog *>(Qt::FindDirectChildrenOnly);
        // The last one made lies highest.
        for (auto sheet = sheets.crbegin(); sheet != sheets.crend(); ++sheet) {
            if ((*sheet)->isVisible()) {
                top = *sheet;
                higher = true;
                break;
            }
        }
    }
    return top;
}
