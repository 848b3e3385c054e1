// The one owner of the signed-in founder's research keys: the research queue
// ("CSVUploadInvestors"), the CSV screen's list ("CSVUploadCombinedProfiles") and the day of the
// last daily-counter reset. Every screen and service reads and changes them here, as changes to
// the current list, so that what another screen added or changed meanwhile survives. Each key
// is stored per user; signed out, the lists are empty and nothing is written. A list an older
// release could not read and set aside is read back with the list that replaced it. Long stored lists
// are read on a worker (isLoading() meanwhile), and the lists are encoded and saved in order on
// DefaultsWriter's worker, so a long list never holds up the window.
#pragma once

#include "platform/DefaultsSaveState.h"
#include "services/research/CombinedProfileData.h"
#include "services/research/InvestorData.h"
#include "services/research/InvestorQueueEncoder.h"
#include "services/research/QueueStatusChange.h"
#include "services/research/ResearchQueueIndex.h"
#include "services/research/StoredResearchLists.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ResearchQueueStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString investorsKey = QStringLiteral("CSVUploadInvestors");
    static inline const QString combinedProfilesKey = QStringLiteral("CSVUploadCombinedProfiles");
    static inline const QString counterResetDateKey = QStringLiteral("lastInvestorCounterResetDate");
    // Appended to a key whose stored value could not be read, for the copy kept before it is replaced.
    static inline const QString unreadableSuffix = QStringLiteral(".unreadable");

    using UserSource = std::function<std::optional<QUuid>()>;
    using EntriesChange = std::function<void(QList<InvestorData> &entries)>;
    using ProfilesChange = std::function<void(QList<CombinedProfileData> &rows)>;
    // Stored: the lists live in the user defaults. InMemory: a working copy of the lists that
    // starts empty and is never written (a research batch's own queue).
    enum class Lists { Stored, InMemory };

    // The store of the account session's user; it reloads whenever the user changes.
    static ResearchQueueStore &shared();

    // A store of whichever user currentUser names; call reloadForCurrentUser() when that changes.
    explicit ResearchQueueStore(UserSource currentUser, QObject *parent = nullptr, Lists lists = Lists::Stored);
    ~ResearchQueueStore() override;

    // What a screen says while the lists are read, and what an import says when the account
    // changed before its people were added.
    static inline const QString loadingSentence = QStringLiteral("Loading your research queue...");
    static inline const QString accountChangedSentence =
        QStringLiteral("Nothing was added: the account changed while the file was being imported. Import the file again.");
    // Stored lists at least this long (as JSON, both together) are read on a worker.
    static constexpr qsizetype readWorkerBytes = 512 * 1024;

    // Reads both lists of the user signed in now (nothing when signed out) and announces them:
    // short ones at once, long ones on a worker, installed when read unless the signed-in user
    // changed (or another reload came) meanwhile.
    void reloadForCurrentUser();
    // Whether the signed-in founder's lists are still being read. Meanwhile entries() and
    // combinedProfiles() are empty: every change first waits for the read to end (a last resort
    // that holds the window), and whatever decides from the lists waits for untilLoaded().
    bool isLoading() const { return m_read != nullptr; }
    // Resolves once no read is under way: true when the lists of the user signed in at the call
    // are in; false when the store went or another user (or none) signed in meanwhile.
    static QCoro::Task<bool> untilLoaded(QPointer<ResearchQueueStore> store);
    // The same for the lists of `user`: an import begun for one founder adds nothing to the
    // queue of another who signed in while the file was read.
    static QCoro::Task<bool> untilLoadedFor(QPointer<ResearchQueueStore> store, std::optional<QUuid> user);
    // Runs on the worker before each read from now on (none: nothing); a test holds a read in
    // flight with it.
    static void setBeforeReadForTesting(std::function<void()> hook);
    bool isSignedIn() const { return m_user.has_value(); }
    // Whether this is a working copy of lists that is never stored (Lists::InMemory).
    bool isWorkingCopy() const { return m_lists == Lists::InMemory; }
    std::optional<QUuid> user() const { return m_user; }
    // Whether a queue is stored for the signed-in user (an empty list counts; absent does not).
    bool hasStoredQueue() const;
    // Returns once every change made so far is saved (the lists are saved on a worker thread).
    static void waitUntilSaved();
    // Why the last save of the user defaults, which hold the lists, did not reach the disk; none
    // when it did. Changes that were not saved stay here and go with the next save.
    std::optional<DefaultsSaveFailure> saveFailure() const;
    // What a screen says of that failure: what happened and what to do.
    static QString saveFailureSentence(const DefaultsSaveFailure &failure);
    // baseKey as stored for the signed-in user ("CSVUploadInvestors_<USER ID>"); empty when signed out.
    QString userKey(const QString &baseKey) const;

    const QList<InvestorData> &entries() const { return m_entries; }
    // Changes with every change of the queue, and when another user's queue is read.
    quint64 revision() const { return m_revision; }
    // The queue's links by person and by normalised link, as the queue stands now.
    const ResearchQueueIndex &index() const;
    // Applies change to the current queue and writes it once; false when signed out.
    bool update(const EntriesChange &change);
    // Appends the entries whose people are not queued yet (compared by LinkedInProfileLink::keyOf,
    // so "www." or not, a trailing "/", a country subdomain, letter case and percent-encoding do
    // not matter), the first entry of a person only; returns those added.
    QList<InvestorData> append(const QList<InvestorData> &newEntries);
    // append() with the index of the new entries (ResearchQueueIndex::of) made already, off the
    // main thread for a long list; a first import keeps it as the queue's index.
    QList<InvestorData> append(const QList<InvestorData> &newEntries, ResearchQueueIndex newIndex);
    // How many of these entries the queue no longer holds (each compared by its id).
    qsizetype countNoLongerQueued(const QList<InvestorData> &entries) const;
    // Applies the changes as one change of the queue, written once when a status changed. Each
    // entry is found through the index rather than by a walk of the queue, and only the entries
    // changed are touched, so a change of a few people costs what they cost however long the
    // queue. Returns how many entries each change found.
    QList<qsizetype> setStatuses(const QList<QueueStatusChange> &changes);
    // Sets the status of the first entry with this link; false when there is none.
    bool setStatus(const QString &link, ConnectionStatus status);
    // Removes every entry with this link; returns how many went.
    qsizetype remove(const QString &link);
    bool replaceAll(const QList<InvestorData> &newEntries);
    bool clear();

    const QList<CombinedProfileData> &combinedProfiles() const { return m_combinedProfiles; }
    bool updateCombinedProfiles(const ProfilesChange &change);
    bool replaceCombinedProfiles(const QList<CombinedProfileData> &rows);

    // The start of the day on which this user's daily counter was last reset; none when never,
    // when signed out or when the stored value is not a date.
    std::optional<QDateTime> lastCounterResetDate() const;
    void setLastCounterResetDate(const QDateTime &startOfDay);

Q_SIGNALS:
    void changed();
    void combinedProfilesChanged();
    // A read of long stored lists started or ended (its lists installed, or dropped).
    void loadingChanged(bool loading);
    // A save of the stored lists (or of another user default) failed, or one succeeded after a
    // failure: saveFailure() says which.
    void saveFinished();

private:
    struct PendingRead;

    // The stored bytes of both lists of the signed-in user.
    StoredResearchLists::Bytes storedBytes() const;
    // Reads bytes on a worker; the lists are installed when it is done.
    void startRead(StoredResearchLists::Bytes bytes);
    void readFinished(const std::shared_ptr<PendingRead> &read);
    // Waits for a read under way and installs its lists, before a change.
    void finishRead();
    // A read under way is not installed: its lists are freed on its worker.
    void dropRead();
    void install(StoredResearchLists lists);
    void announceLists();
    // reloadForCurrentUser() when another user (or none) is signed in now.
    void reloadIfUserChanged();
    // Has encode() saved under baseKey after every earlier save, the unreadable value kept first
    // and a set-aside copy whose people were read into the list removed after.
    void writeList(const QString &baseKey, std::function<QByteArray()> encode, bool *unreadable, bool *setAsideRead);
    void reportUnreadableCopy(const QString &key, const QString &copyKey);
    void writeEntries();
    void writeCombinedProfiles();

    UserSource m_currentUser;
    std::optional<QUuid> m_user;
    QList<InvestorData> m_entries;
    quint64 m_revision = 0;
    // Starts making the index of a long queue just read on a worker.
    void startIndexBuild();
    // The index the worker made, waited for if it is not done yet.
    void takeBuiltIndex() const;
    // The index the worker made if it is done; else it goes on being made.
    void takeIndexIfBuilt();
    // The places of the entries with this link, in order: through the index's hint where it
    // holds, else found (and the hint mended).
    QList<qsizetype> placesOf(const QString &link);
    // The places of each change's link, in the changes' order.
    QList<QList<qsizetype>> placesOfAll(const QList<QueueStatusChange> &changes);

    // Made on a worker after a long queue was read (else when first asked for), then kept with
    // each change.
    mutable std::optional<ResearchQueueIndex> m_index;
    mutable QFuture<ResearchQueueIndex> m_indexBuild;
    // Used by the worker that saves the queue, one save at a time.
    std::shared_ptr<InvestorQueueEncoder> m_entriesEncoder = std::make_shared<InvestorQueueEncoder>();
    // Whether a queue was saved for this user since it was read: the save may still be under way.
    bool m_queueSaved = false;
    QList<CombinedProfileData> m_combinedProfiles;
    bool m_entriesUnreadable = false;
    bool m_combinedProfilesUnreadable = false;
    bool m_entriesSetAsideRead = false;
    bool m_combinedProfilesSetAsideRead = false;
    Lists m_lists;
    // The read under way, if any.
    std::shared_ptr<PendingRead> m_read;
};
