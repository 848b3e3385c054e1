// The founder's profile row (onboarding_profiles) and outreach sequence (outreach_sequences) for
// the session: the one copy that the campaign screen, the settings pages, the questionnaire and
// the onboarding edit, and the baseline those edits were made on. A load lands under the edits:
// a part the founder changed keeps the change. A save writes only what changed against its
// baseline and merges part by part with a stored row that changed meanwhile; where one part
// changed on both sides it asks. The edits live until they are saved or discarded, whichever
// screens come and go; another account signing in starts an empty document, and an account whose
// session ended unasked finds its unsaved edits again when it signs in again.
// Implemented in ProfileDocument.cpp (state and edits), ProfileDocumentLoad.cpp (loading the row
// and the sequence), ProfileDocumentSave.cpp (saving), ProfileDocumentFormWrite.cpp (the forms'
// writes of their own columns) and ProfileDocumentKeptEdits.cpp (kept edits on this machine).
#pragma once

#include "platform/backend/BackendError.h"
#include "services/failure/Failure.h"
#include "services/failure/FailureWords.h"
#include "services/matching/AsyncSemaphore.h"
#include "services/profile/ProfileCopy.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BackendClient;

class ProfileDocument : public QObject
{
    Q_OBJECT
public:
    static inline const QString connectionRequestTitle = QStringLiteral("Connection Request Structure");
    static inline const QString coldOutreachTitle = QStringLiteral("Cold Outreach Structure");
    static constexpr qint64 defaultDelayDays = 3;

    enum class ConflictChoice { KeepMine, KeepSaved, Cancel };
    // The captions of the parts changed here and, differently, in the stored copy: those changed
    // there, and the steps edited here that were deleted there.
    struct Conflicts
    {
        QStringList changed;
        QStringList deleted;
    };
    // Asked when a save finds parts changed here and, differently, in the stored copy.
    using ConflictQuestion = std::function<QCoro::Task<ConflictChoice>(Conflicts conflicts)>;

    struct SaveOutcome
    {
        bool saved = false;
        // Why nothing or not everything was written, in words; empty after a save that worked.
        QString failure;
    };

    // The application's document; SessionServices hands out the installed one.
    static ProfileDocument &shared();
    // A document of its own (tests); without a backend it works with the account session's.
    explicit ProfileDocument(BackendClient *backend = nullptr, QObject *parent = nullptr);

    const std::optional<EditableProfile> &profile() const { return m_working.row; }
    const QList<OutreachSequenceItem> &steps() const { return m_working.steps; }
    // The steps as stored when the edits began: what the written messages were made from.
    const QList<OutreachSequenceItem> &baselineSteps() const { return m_base.steps; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    // The founder's unsaved text of a column held as text, when they changed it.
    std::optional<QString> unsavedText(const QString &column) const;
    // A load or a save runs or waits its turn.
    bool isBusy() const { return m_loadsRunning + m_savesRunning > 0; }
    // A save runs or waits its turn.
    bool isSaving() const { return m_savesRunning > 0; }
    // What a save that has not ended is at: waiting for its turn behind a load or another save,
    // waiting for the founder's answer to the question about parts changed elsewhere too, or
    // writing.
    enum class SaveStage { None, WaitingForLoad, WaitingForSave, WaitingForAnswer, Writing };
    SaveStage saveStage() const;
    // Why the last sequence load failed; empty once one loaded. While the sequence was never
    // loaded the steps are two stand-ins made from the templates, which a save never stores.
    QString sequenceLoadError() const { return m_sequenceLoadError; }

    // Edits of the working copy; nothing while no profile is held.
    void setProfile(const EditableProfile &row);
    void setSteps(const QList<OutreachSequenceItem> &steps);
    // Replaces the step with the same id; nothing when none has it.
    void updateStep(const OutreachSequenceItem &step);
    // Appends "New Message Step N" with no blocks and the default delay, ordered after the
    // highest order in the list.
    OutreachSequenceItem addStep();
    // Removes the step; its stored row is deleted at the next save.
    void deleteStep(const QUuid &id);
    // The working copy goes back to the baseline.
    void discardEdits();
    // Unsaved edits of an account whose session ended unasked are kept for its next sign-in, in
    // memory and stored on this machine (ProfileDocumentKeptEdits.cpp). What the sign-in screen
    // says of them: the accounts they are kept for, by e-mail, and the stored ones that could not
    // be read, which are moved aside (never deleted); empty words when there is nothing to say.
    // Reads the files stored on this machine.
    struct KeptEditsNotice
    {
        QString words;
        bool unreadable = false;
    };
    KeptEditsNotice keptEditsNotice();
    // This run holds kept edits of an account whose session ended unasked.
    bool keepsEditsOfSignedOutAccount() const { return !m_keptEdits.isEmpty(); }
    // Some of them could not be stored: a quit would lose them.
    bool keptEditsLostAtQuit() const { return !m_unstoredKept.isEmpty(); }
    // Drops the kept edits a quit would lose (the founder let them go).
    void dropUnstoredKeptEdits();
    // The desktop ends the app and no question can be asked: the signed-in account's unsaved
    // edits are stored on this machine and come back at its next sign-in, as those of an account
    // whose session ended unasked do; a failure to store them goes to the log.
    void keepEditsForNextSignIn();
    // Only the parts one screen edited go back to what stood before that screen's edit: its
    // columns of the row, its parts of steps (a title, a delay, one message block), its added
    // steps (they go) and removed ones (they come back); every other edit stays, in the same step
    // and the same block list too.
    void discardEdits(const EditedParts &edited);
    // The edits as they stand, taken when a form's work towards its write begins: the write's
    // landing keeps what is typed after that.
    struct FormWriteStart
    {
        std::optional<EditableProfile> row;
        QList<OutreachSequenceItem> steps;
    };
    FormWriteStart formWriteStart() const { return {m_working.row, m_working.steps}; }
    // A form wrote these columns of the account's row (writeForm()): they become the stored value
    // here, and the edited value too, as the founder's latest word on them, unless the founder
    // typed in that column after the write began (`begun`). A write for another account than
    // the one held changes nothing.
    void adoptWritten(const QUuid &userId, const QJsonObject &columns, const std::optional<EditableProfile> &begun);
    // The one way a form writes its own columns of the account's row (the questionnaire's answers
    // and templates, the onboarding's answers, the inbox's profile link, the search's industries),
    // with the client of the account it writes for; columns of the app's own state may go along.
    // A template is written with the step it is made from (order 0 or 1), in the same request,
    // so that the templates, the stored steps and this copy agree. What was written becomes the
    // stored value here, and the edited one too, as the founder's latest word, unless the founder
    // typed in that part after `begun` (formWriteStart() when the form's work began). createRow:
    // the row is made when the account has none. Answers whether the account has a row.
    QCoro::Task<BackendResult<bool>> writeForm(QPointer<BackendClient> client, QUuid userId, QJsonObject columns, FormWriteStart begun,
                                               bool createRow = false);
    // A form that edits a copy of its own, made from this document's edits (`openedOn`), hands
    // over what it changed (`edited`): each part it changed takes its value here, every other
    // part keeps what the document holds now.
    void takeEdits(const ProfileCopy &openedOn, const ProfileCopy &edited);

    // Reads the row (from the account session's cached profile unless forced) and the sequence,
    // and lays them under the edits. A load asked for while one runs ends with that one. The
    // failure in words, none when both loaded.
    QCoro::Task<std::optional<FailureSentence>> load(bool forceRefresh);
    // The failure in words of the last load that ended (loadFinished), none when it loaded.
    const std::optional<FailureSentence> &lastLoadFailure() const { return m_lastLoadFailure; }
    // Reads the sequence again and lays it under the edits (seeding steps 0 and 1 from the
    // templates where missing); the failure in words, none when it loaded.
    QCoro::Task<std::optional<FailureSentence>> loadSequence();
    // Writes the edits, the steps (removed ones deleted) and the changed columns of the row in
    // one request that is stored whole or not at all, then refreshes the account session's
    // profile. Waits for a load or save that runs. retry is the next step a failed write names
    // ("close Settings again" where the save is the close).
    QCoro::Task<SaveOutcome> save(ConflictQuestion ask, QString retry = QStringLiteral("try again"));

Q_SIGNALS:
    void profileChanged();
    void knowledgeBaseChanged();
    void stepsChanged();
    void hasUnsavedChangesChanged(bool unsaved);
    void busyChanged(bool busy);
    void savingChanged(bool saving);
    void saveStageChanged();
    void keptEditsChanged();
    // The signed-in account's edits stored by an earlier run could not be read: the words say so
    // and name where the file was kept.
    void keptEditsUnreadable(const QString &words);
    void sequenceLoadErrorChanged(const QString &error);
    // A load replaced the stand-in steps by the stored ones.
    void standInsReplaced();
    // A load of the row (and the sequence) has ended.
    void loadFinished();

private:
    BackendClient *backend() const;
    // The signed-in user, after dropping what another account left.
    std::optional<QUuid> sessionUser();
    void reset();
    // Emits what changed since `before` and refreshes the unsaved mark.
    void publish(const ProfileCopy &before);
    void setSequenceLoadError(const QString &error);
    void setBusy(int *counter, int delta);
    void setSaveFlag(bool *flag, bool value);

    // The editable copy of a stored row, as loads and saves read it (ProfileDocumentLoad.cpp).
    static EditableProfile editableCopyOf(const Profile &row);

    // Loading (ProfileDocumentLoad.cpp).
    QCoro::Task<std::optional<FailureSentence>> loadUnderGate(bool forceRefresh, bool rowToo);
    QCoro::Task<std::optional<EditableProfile>> fetchRow(QUuid userId, std::optional<FailureSentence> *failure);
    QCoro::Task<std::optional<FailureSentence>> gatherSequenceUnderEdits(QUuid userId);
    void landRow(const EditableProfile &loaded);
    void landSequence(const QList<OutreachSequenceItem> &loaded);

    // A form's write (ProfileDocumentFormWrite.cpp): the written steps take their place under
    // the edits, as adoptWritten() does for the row's columns.
    void adoptWrittenSteps(const QUuid &userId, const QList<OutreachSequenceItem> &written, const QList<OutreachSequenceItem> &begun);

    // Saving (ProfileDocumentSave.cpp).
    QCoro::Task<SaveOutcome> writeEdits(ConflictQuestion ask, QString retry);
    QCoro::Task<std::optional<ProfileCopy>> fetchStored(QUuid userId, std::optional<Failure> *failure);
    // Writes what differs from the stored copy (the steps only when withSteps) in one request;
    // the failure in words, empty when it was written.
    QCoro::Task<std::optional<Failure>> writeChanges(QUuid userId, const ProfileCopy &result, const ProfileCopy &stored, bool withSteps);

    // The unsaved edits of an account whose session ended without the question that a sign-out
    // asks (it expired, or a password recovery ended it): they come back when it signs in again.
    struct KeptEdits
    {
        ProfileCopy working;
        ProfileCopy base;
        bool sequenceLoaded = false;
        QList<OutreachSequenceItem> standInSteps;
        // The account's e-mail; empty in a file an older version stored.
        QString email;
    };
    QHash<QUuid, KeptEdits> m_keptEdits;
    // The accounts of m_keptEdits whose edits could not be stored on this machine.
    QSet<QUuid> m_unstoredKept;
    // The stored kept edits found unreadable since the last sign-in, in words.
    QStringList m_unreadableKept;
    // The file of an account's kept edits (ProfileDocumentKeptEdits.cpp). A file that is there
    // and does not read as this account's kept edits is moved aside, and its words say where.
    static bool storeKeptEdits(const QUuid &userId, const KeptEdits &kept);
    struct KeptFile
    {
        std::optional<KeptEdits> kept;
        QString unreadable;
    };
    static KeptFile readKeptEdits(const QUuid &userId);
    static void removeKeptEdits(const QUuid &userId);
    static std::optional<ProfileCopy> copyFrom(const QJsonValue &value, const QUuid &userId);
    void keepEdits(const QUuid &userId, const KeptEdits &kept);
    void restoreKept(const KeptEdits &kept);
    // The session's account's edits stored on this machine by an earlier run come back (before
    // the first load lays the stored row under them).
    void takeStoredKeptEdits();

    QPointer<BackendClient> m_backend;
    AsyncSemaphore m_gate;
    std::optional<QUuid> m_userId;
    QString m_userEmail;
    ProfileCopy m_working;
    ProfileCopy m_base;
    bool m_hasUnsavedChanges = false;
    int m_loadsRunning = 0;
    int m_savesRunning = 0;
    // A save holds the gate; it waits for the founder's answer to the merge question.
    bool m_saveHoldsTurn = false;
    bool m_saveAwaitsAnswer = false;
    // While a load of the row runs: whether it was forced.
    std::optional<bool> m_rowLoad;
    std::optional<FailureSentence> m_lastLoadFailure;
    bool m_sequenceLoaded = false;
    // The stand-in steps as published, while the sequence was never loaded.
    QList<OutreachSequenceItem> m_standInSteps;
    QString m_sequenceLoadError;
};
