/*
 * Drives modal file dialogs in tests: one function waits for the dialog, one picks a path and
 * clicks Open, and one polls from the event loop for callers that block while the dialog is open.
 */
#include "support/FileDialogs.h"

#include "support/RunTask.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace FileDialogs {

QFileDialog *waitForActive()
{
    QFileDialog *dialog = nullptr;
    waitFor([&] {
        dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        return dialog != nullptr;
    });
    return dialog;
}

void accept(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    QPushButton *open = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
    QTest::mouseClick(open, Qt::LeftButton);
}

void acceptWhenOpened(const QString &path)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before accepting, so events handled during the click cannot trigger a second
        // accept.
        poll->stop();
        poll->deleteLater();
        accept(dialog, path);
    });
    poll->start(0);
}

} // namespace FileDialogs
