#include "services/research/ResearchQueueStore.h"

#include "models/UuidText.h"
#include "platform/BackgroundRelease.h"
#include "platform/BulkWorkPool.h"
#include "platform/Defaults.h"
#include "platform/DefaultsWriter.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/LogsViewModel.h"
#include "services/research/StoredListText.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

const Logger &researchQueueStoreLogger()
{
    static const Logger logger(LogsViewModel::bundleIdentifier(), QStringLiteral("ResearchQueueStore"));
    return logger;
}

std::function<void()> &beforeRead()
{
    static std::function<void()> hook;
    return hook;
}

std::optional<QUuid> accountSessionUser()
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        return std::nullopt;
    return UuidText::parse(user->id);
}

} // namespace

ResearchQueueStore &ResearchQueueStore::shared()
{
    static ResearchQueueStore *store = [] {
        auto *made = new ResearchQueueStore(&accountSessionUser, &AuthService::shared());
        QObject::connect(&AuthService::shared(), &AuthService::currentUserChanged, made,
                         &ResearchQueueStore::reloadIfUserChanged);
        return made;
    }();
    return *store;
}

ResearchQueueStore::ResearchQueueStore(UserSource currentUser, QObject *parent, Lists lists)
    : QObject(parent)
    , m_currentUser(std::move(currentUser))
    , m_lists(lists)
{
    if (m_lists == Lists::Stored)
        connect(&DefaultsWriter::shared().saveState(), &DefaultsSaveState::saveFinished, this, &ResearchQueueStore::saveFinished);
    reloadForCurrentUser();
}

ResearchQueueStore::~ResearchQueueStore()
{
    // A research batch's store of a long queue goes with its batch: its lists and index are
    // taken apart on a worker, which on this thread held the window for most of a second.
    releaseInBackground(std::move(m_entries));
    if (m_index)
        releaseInBackground(std::move(*m_index));
    releaseInBackground(std::move(m_combinedProfiles));
}

// A read of long stored lists on a worker: its result, whether it was dropped, and the promise
// that untilLoaded() waits on.
struct ResearchQueueStore::PendingRead
{
    QFuture<StoredResearchLists> lists;
    std::shared_ptr<std::atomic<bool>> dropped = std::make_shared<std::atomic<bool>>(false);
    QPromise<void> done;
    QPointer<QObject> watcher;
};

void ResearchQueueStore::reloadForCurrentUser()
{
    if (m_lists == Lists::Stored)
        waitUntilSaved();
    const bool wasLoading = isLoading();
    dropRead();
    m_user = m_currentUser();
    m_queueSaved = false;
    StoredResearchLists::Bytes bytes = storedBytes();
    if (bytes.size() < readWorkerBytes) {
        install(StoredResearchLists::decode(bytes));
    } else {
        // The lists of whoever was signed in before go on a worker; the new ones are read there.
        install({});
        startRead(std::move(bytes));
    }
    if (wasLoading != isLoading())
        Q_EMIT loadingChanged(isLoading());
    announceLists();
}

StoredResearchLists::Bytes ResearchQueueStore::storedBytes() const
{
    StoredResearchLists::Bytes bytes;
    if (!m_user || m_lists == Lists::InMemory)
        return bytes;
    const auto stored = [](const QString &key) -> std::optional<QByteArray> {
        if (!Defaults::standard().contains(key))
            return std::nullopt;
        return Defaults::standard().data(key);
    };
    bytes.entries = stored(userKey(investorsKey));
    bytes.combinedProfiles = stored(userKey(combinedProfilesKey));
    bytes.entriesSetAside = stored(userKey(investorsKey) + unreadableSuffix);
    bytes.combinedProfilesSetAside = stored(userKey(combinedProfilesKey) + unreadableSuffix);
    return bytes;
}

void ResearchQueueStore::startRead(StoredResearchLists::Bytes bytes)
{
    auto read = std::make_shared<PendingRead>();
    read->done.start();
    read->lists = QtConcurrent::run(&bulkWorkPool(), [bytes = std::move(bytes), dropped = read->dropped, hook = beforeRead()] {
        if (hook)
            hook();
        StoredResearchLists lists = StoredResearchLists::decode(bytes);
        lists.index = ResearchQueueIndex::of(lists.entries);
        // Lists read for a sign-in that is over are freed here rather than on the main thread.
        if (dropped->load())
            return StoredResearchLists{};
        return lists;
    });
    auto *watcher = new QFutureWatcher<StoredResearchLists>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, read] { readFinished(read); });
    watcher->setFuture(read->lists);
    read->watcher = watcher;
    m_read = std::move(read);
}

void ResearchQueueStore::readFinished(const std::shared_ptr<PendingRead> &read)
{
    if (read->watcher)
        read->watcher->deleteLater();
    // A change waited for this read and installed it already.
    if (!read->lists.isValid())
        return;
    StoredResearchLists lists = read->lists.takeResult();
    if (read != m_read) {
        releaseInBackground(std::move(lists));
        return;
    }
    m_read.reset();
    install(std::move(lists));
    read->done.finish();
    Q_EMIT loadingChanged(false);
    announceLists();
}

void ResearchQueueStore::finishRead()
{
    if (!m_read)
        return;
    researchQueueStoreLogger().info(QStringLiteral("A change of the research queue waits for the queue being read"));
    const std::shared_ptr<PendingRead> read = m_read;
    read->lists.waitForFinished();
    readFinished(read);
}

void ResearchQueueStore::dropRead()
{
    if (!m_read)
        return;
    m_read->dropped->store(true);
    m_read->done.finish();
    m_read.reset();
}

void ResearchQueueStore::install(StoredResearchLists lists)
{
    releaseInBackground(std::exchange(m_entries, std::move(lists.entries)));
    ++m_revision;
    m_entriesUnreadable = lists.entriesUnreadable;
    releaseInBackground(std::exchange(m_index, std::move(lists.index)));
    releaseInBackground(std::exchange(m_combinedProfiles, std::move(lists.combinedProfiles)));
    m_combinedProfilesUnreadable = lists.combinedProfilesUnreadable;
    m_entriesSetAsideRead = lists.entriesSetAsideRead;
    m_combinedProfilesSetAsideRead = lists.combinedProfilesSetAsideRead;
    if (!m_index)
        startIndexBuild();
    else if (m_indexBuild.isValid())
        releaseInBackground(std::exchange(m_indexBuild, {}));
}

void ResearchQueueStore::announceLists()
{
    Q_EMIT changed();
    Q_EMIT combinedProfilesChanged();
}

QCoro::Task<bool> ResearchQueueStore::untilLoaded(QPointer<ResearchQueueStore> store)
{
    return untilLoadedFor(store, store ? store->user() : std::nullopt);
}

QCoro::Task<bool> ResearchQueueStore::untilLoadedFor(QPointer<ResearchQueueStore> store, std::optional<QUuid> user)
{
    while (store && store->m_read && store->user() == user) {
        QFuture<void> done = store->m_read->done.future();
        co_await done;
    }
    co_return store && store->user() == user && !store->isLoading();
}

void ResearchQueueStore::setBeforeReadForTesting(std::function<void()> hook)
{
    beforeRead() = std::move(hook);
}

void ResearchQueueStore::reloadIfUserChanged()
{
    // A session check announces the same user again: what is held is what was stored.
    if (m_currentUser() != m_user)
        reloadForCurrentUser();
}

bool ResearchQueueStore::hasStoredQueue() const
{
    if (m_lists == Lists::InMemory)
        return m_user.has_value();
    return m_user && (m_queueSaved || Defaults::standard().contains(userKey(investorsKey)));
}

void ResearchQueueStore::waitUntilSaved()
{
    DefaultsWriter::shared().waitForPendingWrites();
}

std::optional<DefaultsSaveFailure> ResearchQueueStore::saveFailure() const
{
    if (m_lists == Lists::InMemory)
        return std::nullopt;
    return DefaultsWriter::shared().saveState().failure();
}

QString ResearchQueueStore::saveFailureSentence(const DefaultsSaveFailure &failure)
{
    const QString kept = QStringLiteral("The people stay in your research queue until you quit Dorizozo, and are saved with your next change once the folder can be written.");
    switch (failure.cause) {
    case DefaultsSaveFailure::Cause::FolderNotWritable:
        return QStringLiteral("Dorizozo could not save your research queue: its settings folder %1 cannot be written. %2 Fix the folder's permissions.")
            .arg(failure.folder, kept);
    case DefaultsSaveFailure::Cause::DiskFull:
        return QStringLiteral("Dorizozo could not save your research queue: the disk holding its settings folder %1 is full. %2 Free some disk space.")
            .arg(failure.folder, kept);
    case DefaultsSaveFailure::Cause::Unknown:
        break;
    }
    return QStringLiteral("Dorizozo could not save your research queue in its settings folder %1. %2 Free some disk space or fix the folder's permissions.")
        .arg(failure.folder, kept);
}

QString ResearchQueueStore::userKey(const QString &baseKey) const
{
    if (!m_user)
        return {};
    return UuidText::userKey(baseKey, *m_user);
}

void ResearchQueueStore::writeList(const QString &baseKey, std::function<QByteArray()> encode, bool *unreadable, bool *setAsideRead)
{
    if (m_lists == Lists::InMemory)
        return;
    const QString key = userKey(baseKey);
    QString copyKey;
    if (*unreadable) {
        copyKey = key + unreadableSuffix;
        reportUnreadableCopy(key, copyKey);
        *unreadable = false;
    }
    DefaultsWriter::shared().write(key, std::move(encode), copyKey);
    // The people of a readable set-aside copy are in the list just saved. The copy goes, unless
    // the unreadable value saved over it is kept there now.
    if (*setAsideRead && copyKey.isEmpty())
        Defaults::standard().remove(key + unreadableSuffix);
    *setAsideRead = false;
}

void ResearchQueueStore::reportUnreadableCopy(const QString &key, const QString &copyKey)
{
    const QString line = QStringLiteral("⚠️ The stored %1 could not be read; it is kept under %2 before it is replaced")
                             .arg(key, copyKey);
    researchQueueStoreLogger().error(line);
    printConsoleLine(line);
}

void ResearchQueueStore::writeEntries()
{
    ++m_revision;
    if (m_lists == Lists::Stored) {
        // The worker encodes this copy of the queue; a change made meanwhile goes to the next save.
        writeList(investorsKey, [encoder = m_entriesEncoder, entries = m_entries] { return StoredListText::pack(encoder->encode(entries)); },
                  &m_entriesUnreadable, &m_entriesSetAsideRead);
        m_queueSaved = true;
    }
    Q_EMIT changed();
}

void ResearchQueueStore::writeCombinedProfiles()
{
    writeList(combinedProfilesKey, [rows = m_combinedProfiles] { return StoredListText::pack(CombinedProfileData::listToJson(rows)); },
              &m_combinedProfilesUnreadable, &m_combinedProfilesSetAsideRead);
    Q_EMIT combinedProfilesChanged();
}

void ResearchQueueStore::startIndexBuild()
{
    // A queue this long has its index made on a worker: a parse of every link on this thread
    // would hold the window for seconds when the first screen asks for a count.
    constexpr qsizetype indexWorkerSize = 2000;
    // An index still being made for the queue as it was is dropped on a worker: the last holder
    // of its result frees it.
    if (m_indexBuild.isValid())
        releaseInBackground(std::exchange(m_indexBuild, {}));
    if (m_entries.size() >= indexWorkerSize)
        m_indexBuild = QtConcurrent::run(&bulkWorkPool(), &ResearchQueueIndex::of, m_entries);
}

void ResearchQueueStore::takeBuiltIndex() const
{
    if (!m_indexBuild.isValid())
        return;
    m_index = m_indexBuild.takeResult();
    m_indexBuild = {};
}

void ResearchQueueStore::takeIndexIfBuilt()
{
    if (m_indexBuild.isValid() && m_indexBuild.isFinished())
        takeBuiltIndex();
}

const ResearchQueueIndex &ResearchQueueStore::index() const
{
    takeBuiltIndex();
    if (!m_index)
        m_index = ResearchQueueIndex::of(m_entries);
    return *m_index;
}

bool ResearchQueueStore::update(const EntriesChange &change)
{
    finishRead();
    if (!m_user)
        return false;
    // An index made already follows the change; one still being made is made again for the
    // changed queue rather than waited for (for a long queue that held the window for seconds).
    takeIndexIfBuilt();
    if (m_index) {
        QList<InvestorData> before = m_entries;
        change(m_entries);
        m_index->follow(before, m_entries);
        releaseInBackground(std::move(before));
    } else {
        change(m_entries);
        startIndexBuild();
    }
    writeEntries();
    return true;
}

QList<InvestorData> ResearchQueueStore::append(const QList<InvestorData> &newEntries)
{
    return append(newEntries, ResearchQueueIndex::of(newEntries));
}

qsizetype ResearchQueueStore::countNoLongerQueued(const QList<InvestorData> &entries) const
{
    QSet<QUuid> queued;
    queued.reserve(m_entries.size());
    for (const InvestorData &entry : m_entries)
        queued.insert(entry.id);
    return std::count_if(entries.cbegin(), entries.cend(), [&queued](const InvestorData &entry) { return !queued.contains(entry.id); });
}

QList<InvestorData> ResearchQueueStore::append(const QList<InvestorData> &newEntries, ResearchQueueIndex newIndex)
{
    finishRead();
    QList<InvestorData> added;
    if (!m_user)
        return added;
    index();
    // A first import of people named once each: every entry is added, its index taken whole.
    if (m_entries.isEmpty() && newIndex.entryCount() == newEntries.size() && newIndex.personCount() == newEntries.size()) {
        added = newEntries;
        m_index = std::move(newIndex);
    } else {
        for (const InvestorData &entry : newEntries) {
            const ResearchQueueIndex::Keys keys = newIndex.keysOf(entry.linkedinLink);
            if (m_index->queuesPerson(keys.person))
                continue;
            m_index->add(entry.linkedinLink, keys, m_entries.size() + added.size());
            added.append(entry);
        }
        releaseInBackground(std::move(newIndex));
    }
    if (added.isEmpty())
        return added;
    if (m_entries.isEmpty())
        m_entries = added;
    else
        m_entries.append(added);
    writeEntries();
    return added;
}

QList<qsizetype> ResearchQueueStore::placesOf(const QString &link)
{
    takeIndexIfBuilt();
    const qsizetype count = m_index ? m_index->entriesOf(link) : -1;
    if (count == 0)
        return {};
    const QList<InvestorData> &entries = std::as_const(m_entries);
    const auto holds = [&entries, &link](qsizetype at) { return entries.at(at).linkedinLink == link; };
    if (count == 1) {
        const qsizetype hint = std::min(m_index->placeHint(link), entries.size() - 1);
        // Entries taken out before it move it towards the front: it is looked for there first.
        for (qsizetype at = hint; at >= 0; --at) {
            if (holds(at)) {
                if (at != hint)
                    m_index->setPlaceHint(link, at);
                return {at};
            }
        }
    }
    QList<qsizetype> places;
    for (qsizetype at = 0; at < entries.size(); ++at)
        if (holds(at))
            places.append(at);
    if (m_index && !places.isEmpty())
        m_index->setPlaceHint(link, places.first());
    return places;
}

QList<QList<qsizetype>> ResearchQueueStore::placesOfAll(const QList<QueueStatusChange> &changes)
{
    takeIndexIfBuilt();
    QList<QList<qsizetype>> places;
    places.reserve(changes.size());
    if (m_index || changes.size() < 2) {
        for (const QueueStatusChange &change : changes)
            places.append(placesOf(change.link));
        return places;
    }
    // No index in hand (a worker is still making it): one walk of the queue finds them all, where
    // a walk for each link would cost a long queue's length as many times.
    QHash<QString, QList<qsizetype>> placesByLink;
    for (const QueueStatusChange &change : changes)
        placesByLink.insert(change.link, {});
    const QList<InvestorData> &entries = std::as_const(m_entries);
    for (qsizetype at = 0; at < entries.size(); ++at) {
        if (const auto wanted = placesByLink.find(entries.at(at).linkedinLink); wanted != placesByLink.end())
            wanted->append(at);
    }
    for (const QueueStatusChange &change : changes)
        places.append(placesByLink.value(change.link));
    return places;
}

QList<qsizetype> ResearchQueueStore::setStatuses(const QList<QueueStatusChange> &changes)
{
    finishRead();
    QList<qsizetype> found(changes.size(), 0);
    if (!m_user)
        return found;
    const QList<QList<qsizetype>> places = placesOfAll(changes);
    bool changedAny = false;
    for (qsizetype index = 0; index < changes.size(); ++index) {
        const QueueStatusChange &change = changes.at(index);
        for (const qsizetype at : places.at(index)) {
            // Read without a write: a list shared with a screen or a save is copied only when a
            // status really changes, once for all the changes.
            const ConnectionStatus status = std::as_const(m_entries).at(at).status;
            if (!change.from.isEmpty() && !change.from.contains(status))
                continue;
            ++found[index];
            if (status != change.to) {
                m_entries[at].status = change.to;
                changedAny = true;
            }
            if (!change.everyEntry)
                break;
        }
    }
    if (changedAny)
        writeEntries();
    return found;
}

bool ResearchQueueStore::setStatus(const QString &link, ConnectionStatus status)
{
    return setStatuses({{.link = link, .to = status}}).value(0) > 0;
}

qsizetype ResearchQueueStore::remove(const QString &link)
{
    finishRead();
    if (!m_user)
        return 0;
    takeIndexIfBuilt();
    const qsizetype removed = m_entries.removeIf([&link](const InvestorData &entry) { return entry.linkedinLink == link; });
    if (removed == 0)
        return 0;
    if (m_index) {
        for (qsizetype taken = 0; taken < removed; ++taken)
            m_index->remove(link);
    } else {
        startIndexBuild();
    }
    writeEntries();
    return removed;
}

bool ResearchQueueStore::replaceAll(const QList<InvestorData> &newEntries)
{
    return update([&newEntries](QList<InvestorData> &entries) { entries = newEntries; });
}

bool ResearchQueueStore::clear()
{
    return replaceAll({});
}

bool ResearchQueueStore::updateCombinedProfiles(const ProfilesChange &change)
{
    finishRead();
    if (!m_user)
        return false;
    change(m_combinedProfiles);
    writeCombinedProfiles();
    return true;
}

bool ResearchQueueStore::replaceCombinedProfiles(const QList<CombinedProfileData> &rows)
{
    finishRead();
    if (!m_user)
        return false;
    // The rows replaced may be held by nothing else: they go on a worker.
    releaseInBackground(std::exchange(m_combinedProfiles, rows));
    writeCombinedProfiles();
    return true;
}

std::optional<QDateTime> ResearchQueueStore::lastCounterResetDate() const
{
    if (!m_user)
        return std::nullopt;
    const QVariant stored = Defaults::standard().value(userKey(counterResetDateKey));
    if (stored.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return stored.toDateTime();
}

void ResearchQueueStore::setLastCounterResetDate(const QDateTime &startOfDay)
{
    if (!m_user)
        return;
    Defaults::standard().setValue(userKey(counterResetDateKey), startOfDay);
}
