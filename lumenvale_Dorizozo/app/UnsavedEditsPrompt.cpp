#include "app/UnsavedEditsPrompt.h"

#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "platform/SignalWait.h"
#include "services/session/SessionServices.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

enum class Answer { Save, Discard, Stay };

QCoro::Task<Answer> ask(QPointer<QWidget> parent, QString action)
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, action,
                                                QStringLiteral("Your profile or outreach campaign has changes that are not saved yet."),
                                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("unsavedEditsPrompt"));
    box->setInformativeText(QStringLiteral("Save them before you %1, or discard them?").arg(action.toLower()));
    QPushButton *save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("unsavedSaveButton"));
    QPushButton *discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("unsavedDiscardButton"));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("unsavedCancelButton"));
    box->setDefaultButton(save);
    box->open();
    // The answer is read before the box goes; one destroyed unanswered keeps the founder here.
    const bool answered = co_await SignalWait(static_cast<QDialog *>(box.data()), &QDialog::finished);
    if (!answered || !box)
        co_return Answer::Stay;
    const QAbstractButton *clicked = box->clickedButton();
    box->deleteLater();
    if (clicked == save)
        co_return Answer::Save;
    co_return clicked == discard ? Answer::Discard : Answer::Stay;
}

void sayNotSaved(QWidget *parent, const QString &failure)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Not Saved"), failure, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("unsavedEditsNotSaved"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

namespace UnsavedEditsPrompt {

QCoro::Task<bool> settle(QWidget *parent, QString action)
{
    QPointer<QWidget> owner(parent);
    ProfileDocument &document = SessionServices::currentProfileDocument();
    if (!document.hasUnsavedChanges())
        co_return true;
    const Answer answer = co_await ask(owner, action);
    if (answer == Answer::Stay)
        co_return false;
    if (answer == Answer::Discard) {
        document.discardEdits();
        co_return true;
    }
    const ProfileDocument::SaveOutcome outcome = co_await document.save(ChangedElsewhereQuestion::over(owner));
    if (!outcome.saved && owner)
        sayNotSaved(owner, outcome.failure);
    co_return outcome.saved;
}

} // namespace UnsavedEditsPrompt
