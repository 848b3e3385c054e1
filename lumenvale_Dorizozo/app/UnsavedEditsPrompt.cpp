#include "app/UnsavedEditsPrompt.h"

#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "platform/DelayScale.h"
#include "platform/SignalWait.h"
#include "services/session/SessionServices.h"
#include "ui/QuestionBox.h"

#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

enum class Answer { Save, Discard, Stay };

// How long leaving waits for a save that is writing before it asks.
constexpr std::chrono::seconds saveWaitBound{15};

enum class SaveWait { Ended, TimedOut, Stay };

// Says that a save is writing and waits, at most saveWaitBound, for it to end; Cancel stays.
QCoro::Task<SaveWait> waitForSave(QPointer<QWidget> parent, QString action, QPointer<ProfileDocument> document)
{
    if (!parent || !document)
        co_return SaveWait::Stay;
    QPointer<QMessageBox> box = QuestionBox::styledBox(action, QStringLiteral("Your changes are being saved."), parent);
    box->setObjectName(QStringLiteral("savingBeforeLeavingNotice"));
    box->setInformativeText(QStringLiteral("Dorizozo will %1 when the save has finished, in at most %2 seconds.")
                                .arg(action.toLower())
                                .arg(saveWaitBound.count()));
    QPushButton *cancel = QuestionBox::styledButton(QStringLiteral("Cancel"), true);
    cancel->setObjectName(QStringLiteral("savingWaitCancelButton"));
    box->addButton(cancel, QMessageBox::RejectRole);
    const auto outcome = std::make_shared<SaveWait>(SaveWait::Stay);
    const auto end = [box, outcome](SaveWait how) {
        if (!box || box->isHidden())
            return;
        *outcome = how;
        box->done(QDialog::Accepted);
    };
    auto *bound = new QTimer(box);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, box, [end] { end(SaveWait::TimedOut); });
    QObject::connect(document, &ProfileDocument::savingChanged, box, [end](bool saving) {
        if (!saving)
            end(SaveWait::Ended);
    });
    QuestionBox::openStyled(box);
    bound->start(DelayScale::scaled(saveWaitBound));
    if (!document->isSaving())
        end(SaveWait::Ended);
    const bool finished = co_await SignalWait(static_cast<QDialog *>(box.data()), &QDialog::finished);
    if (box)
        box->deleteLater();
    co_return finished ? *outcome : SaveWait::Stay;
}

// Asked when a save is still writing after the wait: leave anyway, or stay.
QCoro::Task<bool> leaveDuringSave(QPointer<QWidget> parent, QString action)
{
    QuestionBox::Question question;
    question.objectName = QStringLiteral("stillSavingQuestion");
    question.title = action;
    question.text = QStringLiteral("Your changes are still being saved after %1 seconds.").arg(saveWaitBound.count());
    question.informativeText = QStringLiteral("If you %1 now, the server keeps either all of these changes or none of them. %2 anyway, "
                                              "or stay and wait?")
                                   .arg(action.toLower(), action);
    question.buttons = {{QStringLiteral("%1 Anyway").arg(action), QMessageBox::DestructiveRole, QStringLiteral("leaveDuringSaveButton")},
                        {QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("stillSavingCancelButton")}};
    question.defaultButton = 1;
    co_return co_await QuestionBox::ask(parent, question) == 0;
}

QCoro::Task<Answer> askAboutEdits(QPointer<QWidget> parent, QString action)
{
    QuestionBox::Question question;
    question.objectName = QStringLiteral("unsavedEditsPrompt");
    question.title = action;
    question.text = QStringLiteral("Your profile or outreach campaign has changes that are not saved yet.");
    question.informativeText = QStringLiteral("Save them before you %1, or discard them?").arg(action.toLower());
    question.buttons = {{QStringLiteral("Save"), QMessageBox::AcceptRole, QStringLiteral("unsavedSaveButton")},
                        {QStringLiteral("Discard"), QMessageBox::DestructiveRole, QStringLiteral("unsavedDiscardButton")},
                        {QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("unsavedCancelButton")}};
    // Closed unanswered, the founder stays where they are.
    const std::optional<int> answer = co_await QuestionBox::ask(parent, question);
    co_return answer == 0 ? Answer::Save : answer == 1 ? Answer::Discard : Answer::Stay;
}

void sayNotSaved(QWidget *parent, const QString &failure)
{
    QMessageBox *box = QuestionBox::styledBox(QStringLiteral("Not Saved"), failure, parent);
    box->setObjectName(QStringLiteral("unsavedEditsNotSaved"));
    box->addButton(QuestionBox::styledButton(QStringLiteral("OK"), true), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QuestionBox::openStyled(box);
}

} // namespace

namespace UnsavedEditsPrompt {

QCoro::Task<bool> settle(QWidget *parent, QString action)
{
    QPointer<QWidget> owner(parent);
    ProfileDocument &document = SessionServices::currentProfileDocument();
    if (document.isSaving()) {
        QPointer<ProfileDocument> watched(&document);
        const SaveWait wait = co_await waitForSave(owner, action, watched);
        if (wait == SaveWait::Stay)
            co_return false;
        if (wait == SaveWait::TimedOut)
            co_return co_await leaveDuringSave(owner, action);
        if (!watched)
            co_return true;
    }
    if (!document.hasUnsavedChanges())
        co_return true;
    const Answer answer = co_await askAboutEdits(owner, action);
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
