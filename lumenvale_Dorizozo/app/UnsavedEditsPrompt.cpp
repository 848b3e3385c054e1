/*
 * Settles unsaved work before an action such as quitting goes on, and answers with true to proceed
 * or false to stay. settle() first waits for a save in progress, then lists what is still unsaved
 * and saves, discards or stays by the answer. settleKeptEdits() is the shorter route for edits
 * kept after a session ended. Both are coroutines that suspend while a box is open, so widgets and
 * the document may go meanwhile and are held in guarded pointers across several of these waits.
 */
#include "app/UnsavedEditsPrompt.h"

#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "platform/DelayScale.h"
#include "platform/SignalWait.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/QuestionBox.h"

#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

enum class Answer { Save, Discard, Stay };

// How long leaving waits for a save that is writing before it asks.
constexpr std::chrono::seconds saveWaitBound{15};

// Ended lets settle() go on to look for unsaved work, TimedOut leads to a question of its own, and
// Stay ends the action.
enum class SaveWait { Ended, TimedOut, Stay };

// What the save the founder leaves during is at, in words: what it waits for, or that it writes.
QString saveStageText(ProfileDocument::SaveStage stage)
{
    switch (stage) {
    case ProfileDocument::SaveStage::WaitingForLoad:
        return QStringLiteral("Your changes will be saved as soon as your profile has finished loading.");
    case ProfileDocument::SaveStage::WaitingForSave:
        return QStringLiteral("Your changes will be saved as soon as the save before them has finished.");
    case ProfileDocument::SaveStage::WaitingForAnswer:
        return QStringLiteral("Your changes will be saved once you answer the question about changes made elsewhere.");
    // These two share the general text below. None is listed too, so that the switch names each
    // stage it handles and a stage read just after the save ends still gets words.
    case ProfileDocument::SaveStage::None:
    case ProfileDocument::SaveStage::Writing:
        break;
    }
    return QStringLiteral("Your changes are being saved.");
}

// Says what the save waits for or that it writes, and waits, at most saveWaitBound, for it to
// end; Cancel stays.
QCoro::Task<SaveWait> waitForSave(QPointer<QWidget> parent, QString action, QPointer<ProfileDocument> document)
{
    if (!parent || !document)
        co_return SaveWait::Stay;
    QPointer<QMessageBox> box = QuestionBox::styledBox(action, saveStageText(document->saveStage()), parent);
    box->setObjectName(QStringLiteral("savingBeforeLeavingNotice"));
    // The stage can move on while the box is open, for example from waiting for the load to
    // writing, and the text follows it. Once nothing is being saved, the last text stays.
    QObject::connect(document, &ProfileDocument::saveStageChanged, box, [box, document] {
        if (box && document && document->isSaving())
            box->setText(saveStageText(document->saveStage()));
    });
    box->setInformativeText(QStringLiteral("Dorizozo will %1 when the save has finished, in at most %2 seconds.")
                                .arg(action.toLower())
                                .arg(saveWaitBound.count()));
    QPushButton *cancel = QuestionBox::styledButton(QStringLiteral("Cancel"), true);
    cancel->setObjectName(QStringLiteral("savingWaitCancelButton"));
    box->addButton(cancel, QMessageBox::RejectRole);
    // Starts as Stay, so Cancel or a closed box needs no code of its own: only end() puts another
    // value here. It is shared because the lambdas and this coroutine both use it.
    const auto outcome = std::make_shared<SaveWait>(SaveWait::Stay);
    const auto end = [box, outcome](SaveWait how) {
        // The first ending wins. Once the box is closed, a late timeout or savingChanged changes
        // nothing, so a Cancel cannot be turned into leaving.
        if (!box || box->isHidden())
            return;
        *outcome = how;
        box->done(QDialog::Accepted);
    };
    // A child of the box, so the timer goes when the box does.
    auto *bound = new QTimer(box);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, box, [end] { end(SaveWait::TimedOut); });
    // Ended says only that the save is over, not that it succeeded; settle() finds out by asking
    // the document for unsaved changes.
    QObject::connect(document, &ProfileDocument::savingChanged, box, [end](bool saving) {
        if (!saving)
            end(SaveWait::Ended);
    });
    QuestionBox::openStyled(box);
    // Started after the box is opened, because end() ignores a timeout while the box is hidden.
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
    // The answer is the button's place in the list, so 0 is the button that leaves. An unanswered
    // question gives an empty optional, which does not equal 0 and therefore stays.
    co_return co_await QuestionBox::ask(parent, question) == 0;
}

// What would be lost, as the question lists it: the document's edits first, then the typing the
// session's home of unsaved work holds.
struct Unsaved
{
    bool document = false;
    QStringList typing;
};

// With profile edits and one typing captioned "Note", the text has a heading and two bulleted
// lines, the profile line first. The bullets are added at the end so that both kinds get the same
// one.
QString listed(const Unsaved &unsaved)
{
    QStringList lines;
    if (unsaved.document)
        lines.append(QStringLiteral("the changes to your profile or outreach campaign"));
    lines.append(unsaved.typing);
    for (QString &line : lines)
        line.prepend(QStringLiteral("• "));
    return QStringLiteral("Not saved yet:\n") + lines.join(QLatin1Char('\n'));
}

// Expects at least one kind of unsaved work, which settle() checks beforehand. Empty typing
// therefore means document edits alone, and the second case means typing alone. The wording has to
// match the buttons askAboutEdits() offers: without document edits there is no Save.
QString whatTheAnswersDo(const Unsaved &unsaved, const QString &action)
{
    const QString verb = action.toLower();
    if (unsaved.typing.isEmpty())
        return QStringLiteral("Save them before you %1, or discard them?").arg(verb);
    if (!unsaved.document)
        return QStringLiteral("This typing cannot be saved from here: if you %1 now, it is lost. Discard it and %1, or cancel and stay?").arg(verb);
    return QStringLiteral("Save stores the profile and campaign changes before you %1; the rest cannot be saved from here and is lost. "
                          "Discard drops all of it; Cancel keeps all of it.")
        .arg(verb);
}

QCoro::Task<Answer> askAboutEdits(QPointer<QWidget> parent, QString action, Unsaved unsaved, QString consequence)
{
    QuestionBox::Question question;
    question.objectName = QStringLiteral("unsavedEditsPrompt");
    question.title = action;
    question.text = listed(unsaved);
    question.informativeText = whatTheAnswersDo(unsaved, action);
    if (!consequence.isEmpty())
        question.informativeText += QStringLiteral("\n\n") + consequence;
    if (unsaved.document)
        question.buttons.append({QStringLiteral("Save"), QMessageBox::AcceptRole, QStringLiteral("unsavedSaveButton")});
    question.buttons.append({QStringLiteral("Discard"), QMessageBox::DestructiveRole, QStringLiteral("unsavedDiscardButton")});
    question.buttons.append({QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("unsavedCancelButton")});
    // Closed unanswered, the founder stays where they are.
    const std::optional<int> answer = co_await QuestionBox::ask(parent, question);
    // Makes up for the missing Save button. With it the places are Save 0, Discard 1, Cancel 2;
    // without it Discard is 0 and Cancel 1, and adding 1 brings them back to 1 and 2. Adding or
    // reordering buttons means changing this mapping as well.
    const int offset = unsaved.document ? 0 : 1;
    if (!answer)
        co_return Answer::Stay;
    const int chosen = *answer + offset;
    co_return chosen == 0 ? Answer::Save : chosen == 1 ? Answer::Discard : Answer::Stay;
}

void sayNotSaved(QWidget *parent, const QString &failure)
{
    QMessageBox *box = QuestionBox::styledBox(QStringLiteral("Not Saved"), failure, parent);
    box->setObjectName(QStringLiteral("unsavedEditsNotSaved"));
    box->addButton(QuestionBox::styledButton(QStringLiteral("OK"), true), QMessageBox::AcceptRole);
    // Nobody waits for this box, so it has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QuestionBox::openStyled(box);
}

} // namespace

namespace UnsavedEditsPrompt {

QCoro::Task<bool> settle(QWidget *parent, QString action, QString consequence)
{
    QPointer<QWidget> owner(parent);
    ProfileDocument &document = SessionServices::currentProfileDocument();
    // Handled before the unsaved work is read, since a save that ends during the wait changes what
    // is left to ask about.
    if (document.isSaving()) {
        QPointer<ProfileDocument> watched(&document);
        const SaveWait wait = co_await waitForSave(owner, action, watched);
        if (wait == SaveWait::Stay)
            co_return false;
        if (wait == SaveWait::TimedOut)
            co_return co_await leaveDuringSave(owner, action);
        // The document went during the wait, so there is nothing left to read or save, and the
        // reference above must not be used.
        if (!watched)
            co_return true;
    }
    UnsavedWork &home = SessionServices::currentUnsavedWork();
    // If the save just waited for failed and left edits behind, they show up here and are asked
    // about like any others.
    const Unsaved unsaved{document.hasUnsavedChanges(), home.captions()};
    if (!unsaved.document && unsaved.typing.isEmpty())
        co_return true;
    const Answer answer = co_await askAboutEdits(owner, action, unsaved, consequence);
    if (answer == Answer::Stay)
        co_return false;
    if (answer == Answer::Discard) {
        document.discardEdits();
        home.discardAll();
        co_return true;
    }
    // The save can put a question of its own, about changes made elsewhere, over the same owner.
    const ProfileDocument::SaveOutcome outcome = co_await document.save(ChangedElsewhereQuestion::over(owner));
    if (!outcome.saved) {
        // The server ended the session on the way: the founder is signed out already, with the
        // edits and the typing kept, and the sign-in screen says so.
        if (!SessionServices::currentSession().isAuthenticated())
            co_return false;
        // The parent may have gone while the save ran; the action is still refused then, only
        // without the message.
        if (owner)
            sayNotSaved(owner, outcome.failure);
        co_return false;
    }
    // Done only after the save succeeded: the question said that the typing would be lost, but a
    // failed save must leave it in place.
    home.discardAll();
    co_return true;
}

QCoro::Task<bool> settleKeptEdits(QWidget *parent, QString action)
{
    QPointer<QWidget> owner(parent);
    QPointer<ProfileDocument> document(&SessionServices::currentProfileDocument());
    // Edits that are stored on this machine outlive a quit, so only those that would be lost lead
    // to a question.
    if (!document->keptEditsLostAtQuit())
        co_return true;
    QuestionBox::Question question;
    question.objectName = QStringLiteral("keptEditsQuestion");
    question.title = action;
    question.text = QStringLiteral("Your unsaved profile or outreach campaign changes are kept for your account until you sign in again, but they "
                                   "could not be stored on this machine.");
    question.informativeText = QStringLiteral("If you %1 now, they are lost. Sign in to save them, or discard them and %1?").arg(action.toLower());
    question.buttons = {{QStringLiteral("Discard and %1").arg(action), QMessageBox::DestructiveRole, QStringLiteral("keptEditsDiscardButton")},
                        {QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("keptEditsCancelButton")}};
    const std::optional<int> answer = co_await QuestionBox::ask(owner, question);
    // An empty answer differs from 0 as well, so closing the question counts as Cancel and keeps
    // the edits.
    if (answer != 0)
        co_return false;
    // The document may have been replaced or destroyed while the question was open.
    if (document)
        document->dropUnstoredKeptEdits();
    co_return true;
}

} // namespace UnsavedEditsPrompt
