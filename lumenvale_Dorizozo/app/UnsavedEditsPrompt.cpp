#include "app/UnsavedEditsPrompt.h"

#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "services/session/SessionServices.h"
#include "ui/QuestionBox.h"

namespace {

enum class Answer { Save, Discard, Stay };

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
