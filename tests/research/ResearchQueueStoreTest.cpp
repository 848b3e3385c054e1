#include "ResearchFixture.h"

#include "models/UuidText.h"
#include "platform/BulkWorkPool.h"
#include "platform/Defaults.h"
#include "services/research/InvestorQueueEncoder.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/StoredListText.h"
#include "support/ConsoleCapture.h"
#include "support/HeldBulkWorkers.h"
#include "support/HeldQueueReads.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

// Each test uses fresh accounts, so the shared settings file never carries one test into another.
class ResearchQueueStoreTest : public ::testing::Test
{
protected:
    // The list stored under baseKey for the account, once every save is done.
    template<typename Record>
    static QList<Record> storedListOf(const QString &baseKey, const QUuid &account)
    {
        ResearchQueueStore::waitUntilSaved();
        const auto decoded =
            Record::listFromJson(StoredListText::unpack(Defaults::standard().data(baseKey + QLatin1Char('_') + UuidText::upper(account))).value_or(QByteArray()));
        EXPECT_TRUE(decoded.ok());
        return decoded.ok() ? decoded.value() : QList<Record>();
    }
    static QList<InvestorData> storedQueueOf(const QUuid &account) { return storedListOf<InvestorData>(ResearchQueueStore::investorsKey, account); }
    static QList<CombinedProfileData> storedRowsOf(const QUuid &account)
    {
        return storedListOf<CombinedProfileData>(ResearchQueueStore::combinedProfilesKey, account);
    }

    // Stores for the signed-in account a queue and a list long enough to be read on a worker.
    void storeLongLists(const QString &name)
    {
        QList<InvestorData> entries;
        for (int at = 0; at < longListSize; ++at)
            entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/%1-%2").arg(name).arg(at)));
        QList<CombinedProfileData> rows;
        for (const InvestorData &entry : std::as_const(entries))
            rows.append(CombinedProfileData::forEntry(entry));
        ResearchQueueStore writer([this] { return user; });
        writer.replaceAll(entries);
        writer.replaceCombinedProfiles(rows);
        ResearchQueueStore::waitUntilSaved();
    }

    static constexpr int longListSize = 4000;
    const QUuid accountA = UuidText::random();
    const QUuid accountB = UuidText::random();
    std::optional<QUuid> user = accountA;
};

TEST_F(ResearchQueueStoreTest, AStatusChangeAfterAnotherScreenAppendedKeepsBoth)
{
    ResearchQueueStore store([this] { return user; });
    store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/csv-row"))});
    // The shortlist adds a link while the CSV screen's run is going on.
    store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/from-shortlist"))});
    ASSERT_TRUE(store.setStatus(QStringLiteral("https://linkedin.com/in/csv-row"), ConnectionStatus::Connected));

    const QList<InvestorData> stored = storedQueueOf(accountA);
    ASSERT_EQ(linksOf(stored), QStringList({QStringLiteral("https://linkedin.com/in/csv-row"),
                                                QStringLiteral("https://linkedin.com/in/from-shortlist")}));
    EXPECT_EQ(stored[0].status, ConnectionStatus::Connected);
    EXPECT_EQ(stored[1].status, ConnectionStatus::Pending);

    // A second store (another process start) reads the same queue back.
    ResearchQueueStore reread([this] { return user; });
    EXPECT_EQ(linksOf(reread.entries()), linksOf(stored));
}

TEST_F(ResearchQueueStoreTest, OneAccountsQueueIsHiddenFromAnotherAndSignedOutSeesAndWritesNothing)
{
    ResearchQueueStore store([this] { return user; });
    store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/a-only"))});
    store.replaceCombinedProfiles({CombinedProfileData::forEntry(store.entries().first())});
    store.setLastCounterResetDate(QDateTime(QDate(2026, 12, 17), QTime(0, 0)));

    user = accountB;
    store.reloadForCurrentUser();
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_TRUE(store.combinedProfiles().isEmpty());
    EXPECT_FALSE(store.lastCounterResetDate().has_value());
    store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/b-only"))});

    user = std::nullopt;
    store.reloadForCurrentUser();
    const QStringList keysBefore = Defaults::standard().keys();
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_TRUE(store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/nobody"))}).isEmpty());
    EXPECT_FALSE(store.update([](QList<InvestorData> &entries) { entries.append(InvestorData::pending(QStringLiteral("x"))); }));
    EXPECT_FALSE(store.clear());
    store.setLastCounterResetDate(QDateTime::currentDateTime());
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(Defaults::standard().keys(), keysBefore);

    user = accountA;
    store.reloadForCurrentUser();
    EXPECT_EQ(linksOf(store.entries()), QStringList{QStringLiteral("https://linkedin.com/in/a-only")});
    EXPECT_EQ(store.combinedProfiles().size(), 1);
    EXPECT_EQ(store.lastCounterResetDate(), QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
}

TEST_F(ResearchQueueStoreTest, AnUndecodableQueueReadsAsEmptyAndIsKeptBeforeTheFirstWrite)
{
    const QString key = ResearchQueueStore::investorsKey + QLatin1Char('_') + UuidText::upper(accountA);
    const QByteArray unreadable = R"([{"linkedinLink":"https://linkedin.com/in/x","status":"pending"}])";
    Defaults::standard().setData(key, unreadable);

    ConsoleCapture console;
    ResearchQueueStore store([this] { return user; });
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(Defaults::standard().data(key), unreadable) << "reading never repairs";

    store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/new"))});
    ResearchQueueStore::waitUntilSaved();
    EXPECT_EQ(Defaults::standard().data(key + ResearchQueueStore::unreadableSuffix), unreadable);
    EXPECT_EQ(linksOf(storedQueueOf(accountA)), QStringList{QStringLiteral("https://linkedin.com/in/new")});
    EXPECT_TRUE(console.text().contains(key + ResearchQueueStore::unreadableSuffix));

    // Later writes replace a readable queue and leave the kept copy alone.
    store.clear();
    ResearchQueueStore::waitUntilSaved();
    EXPECT_EQ(Defaults::standard().data(key + ResearchQueueStore::unreadableSuffix), unreadable);
    EXPECT_TRUE(storedQueueOf(accountA).isEmpty());
}

// The lists are stored packed, a fraction of their JSON; a queue an older release stored as plain
// JSON is read all the same, long or short, and a packed value that is damaged is kept as any
// unreadable one.
TEST_F(ResearchQueueStoreTest, TheListsAreStoredPackedAndAQueueStoredAsPlainJsonIsStillRead)
{
    const QString key = ResearchQueueStore::investorsKey + QLatin1Char('_') + UuidText::upper(accountA);
    for (const int length : {3, longListSize}) {
        QList<InvestorData> entries;
        for (int at = 0; at < length; ++at)
            entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/older-%1").arg(at)));
        entries[1].status = ConnectionStatus::Connected;
        Defaults::standard().setData(key, InvestorData::listToJson(entries));

        ResearchQueueStore store([this] { return user; });
        ASSERT_TRUE(waitFor([&] { return !store.isLoading(); }));
        EXPECT_EQ(linksOf(store.entries()), linksOf(entries)) << length;
        EXPECT_EQ(store.entries().value(1).status, ConnectionStatus::Connected) << length;

        store.setStatus(entries[2].linkedinLink, ConnectionStatus::Error);
        ResearchQueueStore::waitUntilSaved();
        const QByteArray stored = Defaults::standard().data(key);
        EXPECT_FALSE(stored.startsWith('[')) << length;
        if (length == longListSize) {
            EXPECT_LT(stored.size(), InvestorData::listToJson(entries).size() / 4) << "stored packed";
        }
        ResearchQueueStore reread([this] { return user; });
        ASSERT_TRUE(waitFor([&] { return !reread.isLoading(); }));
        EXPECT_EQ(linksOf(reread.entries()), linksOf(entries)) << length;
        EXPECT_EQ(reread.entries().value(2).status, ConnectionStatus::Error) << length;
    }

    QByteArray damaged = Defaults::standard().data(key);
    damaged.chop(12);
    Defaults::standard().setData(key, damaged);
    ConsoleCapture console;
    ResearchQueueStore store([this] { return user; });
    ASSERT_TRUE(waitFor([&] { return !store.isLoading(); }));
    EXPECT_TRUE(store.entries().isEmpty());
    store.append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/after-damage"))});
    ResearchQueueStore::waitUntilSaved();
    EXPECT_EQ(Defaults::standard().data(key + ResearchQueueStore::unreadableSuffix), damaged);
    EXPECT_EQ(linksOf(storedQueueOf(accountA)), QStringList{QStringLiteral("https://www.linkedin.com/in/after-damage")});
}

// What the release before the packed form did on each change of a list: a stored value it could
// not read as plain JSON (a packed one) was moved to the key's ".unreadable" copy, and its own
// list, begun empty, was stored as plain JSON.
template<typename Record>
void olderReleaseSaves(const QString &key, const QList<Record> &list)
{
    const QByteArray stored = Defaults::standard().data(key);
    if (Defaults::standard().contains(key) && !Record::listFromJson(stored))
        Defaults::standard().setData(key + ResearchQueueStore::unreadableSuffix, stored);
    Defaults::standard().setData(key, Record::listToJson(list));
}

// A downgrade shows an empty queue and an empty long list, and its first change sets the packed
// lists aside; the next upgrade reads them back beside what the older release added, nobody lost
// and nobody twice, and once saved the set-aside copies go. Twice over, short and long.
TEST_F(ResearchQueueStoreTest, ListsAnOlderReleaseSetAsideAreReadBackWithWhatItAdded)
{
    const auto link = [](const QString &name) { return QStringLiteral("https://www.linkedin.com/in/%1").arg(name); };
    for (const int length : {3, longListSize}) {
        user = UuidText::random();
        const QString queueKey = ResearchQueueStore::investorsKey + QLatin1Char('_') + UuidText::upper(*user);
        const QString rowsKey = ResearchQueueStore::combinedProfilesKey + QLatin1Char('_') + UuidText::upper(*user);
        QStringList expected;
        {
            QList<InvestorData> entries;
            for (int at = 0; at < length; ++at)
                entries.append(InvestorData::pending(link(QStringLiteral("first-%1").arg(at))));
            entries[0].status = ConnectionStatus::Connected;
            ResearchQueueStore store([this] { return user; });
            store.replaceAll(entries);
            QList<CombinedProfileData> rows;
            for (const InvestorData &entry : std::as_const(entries))
                rows.append(CombinedProfileData::forEntry(entry));
            store.replaceCombinedProfiles(rows);
            ResearchQueueStore::waitUntilSaved();
            expected = linksOf(entries);
        }
        for (const QString &round : {QStringLiteral("second"), QStringLiteral("third")}) {
            SCOPED_TRACE(QStringLiteral("%1 round, %2 people").arg(round).arg(length).toStdString());
            // The founder, on the older release, queues someone queued before and someone new.
            const QList<InvestorData> olderList = {InvestorData::pending(link(QStringLiteral("first-1"))), InvestorData::pending(link(round))};
            olderReleaseSaves(queueKey, olderList);
            QList<CombinedProfileData> olderRows;
            for (const InvestorData &entry : olderList)
                olderRows.append(CombinedProfileData::forEntry(entry));
            olderReleaseSaves(rowsKey, olderRows);
            ASSERT_TRUE(Defaults::standard().contains(queueKey + ResearchQueueStore::unreadableSuffix));
            expected.append(link(round));

            ResearchQueueStore store([this] { return user; });
            ASSERT_TRUE(waitFor([&] { return !store.isLoading(); })) << "the upgraded store reads its lists";
            QStringList queued = linksOf(store.entries());
            queued.sort();
            QStringList wanted = expected;
            wanted.sort();
            EXPECT_EQ(queued.join(u' ').toStdString(), wanted.join(u' ').toStdString());
            QStringList listed;
            for (const CombinedProfileData &row : store.combinedProfiles())
                listed.append(row.linkedinUrl);
            listed.sort();
            EXPECT_EQ(listed.join(u' ').toStdString(), wanted.join(u' ').toStdString());
            const auto first = std::find_if(store.entries().cbegin(), store.entries().cend(),
                                            [&](const InvestorData &entry) { return entry.linkedinLink == link(QStringLiteral("first-0")); });
            ASSERT_NE(first, store.entries().cend());
            EXPECT_EQ(first->status, ConnectionStatus::Connected) << "a researched person stays researched";

            store.setStatus(link(round), ConnectionStatus::Processing);
            store.updateCombinedProfiles([](QList<CombinedProfileData> &) {});
            ResearchQueueStore::waitUntilSaved();
            EXPECT_FALSE(Defaults::standard().contains(queueKey + ResearchQueueStore::unreadableSuffix));
            EXPECT_FALSE(Defaults::standard().contains(rowsKey + ResearchQueueStore::unreadableSuffix));
            EXPECT_EQ(storedQueueOf(*user).size(), wanted.size());
            EXPECT_EQ(storedRowsOf(*user).size(), wanted.size());
        }
    }
}

TEST_F(ResearchQueueStoreTest, AppendSkipsPeopleQueuedOrRepeatedInAnyFormOfTheirLink)
{
    ResearchQueueStore store([this] { return user; });
    store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/a"))});
    QSignalSpy changed(&store, &ResearchQueueStore::changed);

    const QList<InvestorData> added = store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/a")),
                                                    InvestorData::pending(QStringLiteral("https://linkedin.com/in/a/")),
                                                    InvestorData::pending(QStringLiteral("https://uk.linkedin.com/in/A?originalSubdomain=uk")),
                                                    InvestorData::pending(QStringLiteral("https://linkedin.com/in/b")),
                                                    InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/b"))});
    EXPECT_EQ(linksOf(added), QStringList({QStringLiteral("https://linkedin.com/in/b")}));
    EXPECT_EQ(store.entries().size(), 2);
    EXPECT_EQ(changed.count(), 1);

    EXPECT_TRUE(store.append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/b"))}).isEmpty());
    EXPECT_EQ(changed.count(), 1) << "nothing added, nothing written";
}

TEST_F(ResearchQueueStoreTest, StatusGoesToTheFirstEntryOfALinkAndRemovalTakesEveryEntry)
{
    ResearchQueueStore store([this] { return user; });
    const QString twice = QStringLiteral("https://linkedin.com/in/twice");
    store.replaceAll({InvestorData::pending(twice), InvestorData::pending(QStringLiteral("https://linkedin.com/in/other")),
                      InvestorData::pending(twice)});

    EXPECT_TRUE(store.setStatus(twice, ConnectionStatus::Processing));
    EXPECT_FALSE(store.setStatus(QStringLiteral("https://linkedin.com/in/absent"), ConnectionStatus::Error));
    EXPECT_EQ(store.entries()[0].status, ConnectionStatus::Processing);
    EXPECT_EQ(store.entries()[2].status, ConnectionStatus::Pending);

    EXPECT_EQ(store.remove(twice), 2);
    EXPECT_EQ(linksOf(storedQueueOf(accountA)), QStringList{QStringLiteral("https://linkedin.com/in/other")});
    EXPECT_EQ(store.remove(twice), 0);
}

// Status changes find their entries through the index's places, which entries taken out before
// them leave stale: each change still reaches the entry it names, all of them go out as one
// write, and the queue's list is changed where it is.
TEST_F(ResearchQueueStoreTest, StatusChangesReachTheirEntriesAsOneWriteWhereverTheEntriesMoved)
{
    const auto link = [](const char *name) { return QStringLiteral("https://www.linkedin.com/in/%1").arg(QLatin1String(name)); };
    const QList<ConnectionStatus> open = {ConnectionStatus::Pending, ConnectionStatus::Processing};
    struct Case
    {
        const char *name;
        // Done to the queue [a, b, twice, c, twice] before the changes.
        std::function<void(ResearchQueueStore &)> before;
        QList<QueueStatusChange> changes;
        QList<qsizetype> found;
        QList<ConnectionStatus> statuses;
    };
    const std::vector<Case> cases = {
        {"one person", [](ResearchQueueStore &) {}, {{.link = link("c"), .to = ConnectionStatus::Connected}}, {1},
         {ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Connected, ConnectionStatus::Pending}},
        {"entries before it taken out", [&](ResearchQueueStore &store) { store.remove(link("a")); store.remove(link("b")); },
         {{.link = link("c"), .to = ConnectionStatus::Error}}, {1}, {ConnectionStatus::Pending, ConnectionStatus::Error, ConnectionStatus::Pending}},
        {"entries moved by a change of the whole queue",
         [](ResearchQueueStore &store) { store.update([](QList<InvestorData> &entries) { std::reverse(entries.begin(), entries.end()); }); },
         {{.link = link("a"), .to = ConnectionStatus::Connected}, {.link = link("c"), .to = ConnectionStatus::Error}}, {1, 1},
         {ConnectionStatus::Pending, ConnectionStatus::Error, ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Connected}},
        {"the first entry of a link whose status fits, then the next",
         [](ResearchQueueStore &) {},
         {{.link = link("twice"), .to = ConnectionStatus::Processing, .from = {ConnectionStatus::Pending}},
          {.link = link("twice"), .to = ConnectionStatus::Error, .from = {ConnectionStatus::Pending}},
          {.link = link("twice"), .to = ConnectionStatus::Connected, .from = {ConnectionStatus::Pending}}},
         {1, 1, 0}, {ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Processing, ConnectionStatus::Pending, ConnectionStatus::Error}},
        {"every entry of a link", [](ResearchQueueStore &) {},
         {{.link = link("twice"), .to = ConnectionStatus::Connected, .from = open, .everyEntry = true}}, {2},
         {ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Connected, ConnectionStatus::Pending, ConnectionStatus::Connected}},
        {"a link not queued and one whose status does not fit", [](ResearchQueueStore &) {},
         {{.link = link("absent"), .to = ConnectionStatus::Error}, {.link = link("b"), .to = ConnectionStatus::Error, .from = {ConnectionStatus::Processing}}},
         {0, 0}, {ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Pending, ConnectionStatus::Pending}},
    };
    for (const Case &tried : cases) {
        user = UuidText::random();
        ResearchQueueStore store([this] { return user; });
        store.replaceAll({InvestorData::pending(link("a")), InvestorData::pending(link("b")), InvestorData::pending(link("twice")),
                          InvestorData::pending(link("c")), InvestorData::pending(link("twice"))});
        store.index();
        tried.before(store);
        ResearchQueueStore::waitUntilSaved();
        const InvestorData *list = store.entries().constData();
        QSignalSpy changed(&store, &ResearchQueueStore::changed);

        EXPECT_EQ(store.setStatuses(tried.changes), tried.found) << tried.name;
        QList<ConnectionStatus> statuses;
        for (const InvestorData &entry : store.entries())
            statuses.append(entry.status);
        EXPECT_EQ(statuses, tried.statuses) << tried.name;
        const bool anyChanged = std::any_of(tried.found.cbegin(), tried.found.cend(), [](qsizetype found) { return found > 0; });
        EXPECT_EQ(changed.count(), anyChanged ? 1 : 0) << tried.name;
        EXPECT_EQ(store.entries().constData(), list) << tried.name << ": the queue's list was copied";
        QList<ConnectionStatus> storedStatuses;
        for (const InvestorData &entry : storedQueueOf(*user))
            storedStatuses.append(entry.status);
        EXPECT_EQ(storedStatuses, tried.statuses) << tried.name;
    }
}

// While a worker still makes a long queue's index, status changes find their entries in one walk
// of the queue: each reaches the entries it names, the first whose status fits or every one.
TEST_F(ResearchQueueStoreTest, StatusChangesWhileTheIndexIsStillMadeReachTheirEntries)
{
    const auto link = [](int person) { return QStringLiteral("https://www.linkedin.com/in/person-%1").arg(person); };
    QList<InvestorData> queue;
    for (int person = 0; person < 2500; ++person)
        queue.append(InvestorData::pending(link(person)));
    queue.append(InvestorData::pending(link(7)));
    queue.append(InvestorData::pending(link(5)));
    ResearchQueueStore store([this] { return user; });
    HeldBulkWorkers held;
    store.replaceAll(queue);

    const QList<qsizetype> found = store.setStatuses({
        {.link = link(2400), .to = ConnectionStatus::Connected},
        {.link = link(7), .to = ConnectionStatus::Processing, .from = {ConnectionStatus::Pending}},
        {.link = link(7), .to = ConnectionStatus::Error, .from = {ConnectionStatus::Pending}},
        {.link = link(3), .to = ConnectionStatus::Error, .from = {ConnectionStatus::Processing}},
        {.link = link(9999), .to = ConnectionStatus::Error},
        {.link = link(5), .to = ConnectionStatus::Connected, .everyEntry = true},
    });

    EXPECT_EQ(found, (QList<qsizetype>{1, 1, 1, 0, 0, 2}));
    const QList<InvestorData> &entries = store.entries();
    EXPECT_EQ(entries[2400].status, ConnectionStatus::Connected);
    EXPECT_EQ(entries[7].status, ConnectionStatus::Processing);
    EXPECT_EQ(entries[2500].status, ConnectionStatus::Error);
    EXPECT_EQ(entries[3].status, ConnectionStatus::Pending);
    EXPECT_EQ(entries[5].status, ConnectionStatus::Connected);
    EXPECT_EQ(entries[2501].status, ConnectionStatus::Connected);
    const qsizetype untouched = std::count_if(entries.cbegin(), entries.cend(), [](const InvestorData &entry) { return entry.status == ConnectionStatus::Pending; });
    EXPECT_EQ(untouched, entries.size() - 5);
}

TEST_F(ResearchQueueStoreTest, ACounterResetDateOfAnotherTypeCountsAsMissing)
{
    ResearchQueueStore store([this] { return user; });
    Defaults::standard().setText(store.userKey(ResearchQueueStore::counterResetDateKey), QStringLiteral("2026-12-17"));
    EXPECT_FALSE(store.lastCounterResetDate().has_value());
}

// The encoder reuses each entry's text while it is unchanged: after every change of the queue its
// answer must still be the whole list encoded afresh.
TEST(InvestorQueueEncoderTest, EncodesAsTheWholeListWouldAfterEveryKindOfChange)
{
    QList<InvestorData> entries;
    for (int index = 0; index < 100; ++index) {
        const QString link = QStringLiteral("https://linkedin.com/in/\"q\"\\é-%1").arg(index);
        entries.append(InvestorData::pending(link, index % 3 == 0 ? std::optional(UuidText::random()) : std::nullopt));
    }
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"first write", [] {}},
        {"status", [&] { entries[5].status = ConnectionStatus::Connected; }},
        {"investor id set and cleared", [&] { entries[7].investorId = UuidText::random(); entries[9].investorId.reset(); }},
        {"link", [&] { entries[8].linkedinLink = QStringLiteral("https://linkedin.com/in/changed"); }},
        {"removals past the cache's slack", [&] { entries.remove(0, 90); }},
        {"an entry copied, same id", [&] { entries.append(entries.first()); }},
        {"the copy changed, same id", [&] { entries.last().status = ConnectionStatus::Error; }},
        {"appended", [&] { entries.append(InvestorData::pending(QStringLiteral("https://linkedin.com/in/new"))); }},
        {"emptied", [&] { entries.clear(); }},
    };
    InvestorQueueEncoder encoder;
    for (const auto &[name, change] : changes) {
        change();
        EXPECT_EQ(encoder.encode(entries), InvestorData::listToJson(entries)) << name;
    }
}

// The store keeps its index with each change instead of working it out again: after every kind of
// change it must answer as the index of the whole queue made afresh.
TEST_F(ResearchQueueStoreTest, TheIndexAgreesWithOneMadeAfreshAfterEveryKindOfChange)
{
    const auto link = [](const char *name) { return QStringLiteral("https://www.linkedin.com/in/%1").arg(QLatin1String(name)); };
    // Forms of one person and of one normalised link written differently.
    const QStringList probes = {link("a"), link("a") + QLatin1Char('/'), QStringLiteral("https://uk.linkedin.com/in/A"),
                                link("b"), link("c"), link("d"), link("e"), QStringLiteral("HTTPS://www.LinkedIn.com/in/B/")};
    const QSet<QString> researched = {QStringLiteral("www.linkedin.com/in/a"), QStringLiteral("www.linkedin.com/in/c"),
                                      QStringLiteral("www.linkedin.com/in/gone")};
    ResearchQueueStore store([this] { return user; });
    ASSERT_EQ(store.index().entryCount(), 0);

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"appended", [&] { store.append({InvestorData::pending(link("a")), InvestorData::pending(link("b"))}); }},
        {"appended with its index", [&] {
             const QList<InvestorData> entries = {InvestorData::pending(link("c")), InvestorData::pending(link("a") + QLatin1Char('/'))};
             store.append(entries, ResearchQueueIndex::of(entries));
         }},
        {"the same link queued twice and another form of one", [&] {
             store.update([&](QList<InvestorData> &entries) {
                 entries.append(InvestorData::pending(link("b")));
                 entries.append(InvestorData::pending(QStringLiteral("HTTPS://www.LinkedIn.com/in/B/")));
             });
         }},
        {"status", [&] { store.setStatus(link("b"), ConnectionStatus::Connected); }},
        {"every entry of a link removed", [&] { store.remove(link("b")); }},
        {"a link not queued removed", [&] { store.remove(link("e")); }},
        {"removed in the middle", [&] { store.update([](QList<InvestorData> &entries) { entries.removeAt(1); }); }},
        {"reordered", [&] { store.update([](QList<InvestorData> &entries) { std::reverse(entries.begin(), entries.end()); }); }},
        {"a link changed in place", [&] { store.update([&](QList<InvestorData> &entries) { entries.first().linkedinLink = link("d"); }); }},
        {"prepended", [&] { store.update([&](QList<InvestorData> &entries) { entries.prepend(InvestorData::pending(link("e"))); }); }},
        {"replaced", [&] { store.replaceAll({InvestorData::pending(link("c")), InvestorData::pending(QStringLiteral("https://uk.linkedin.com/in/A"))}); }},
        {"appended to a queue holding the person", [&] { store.append({InvestorData::pending(link("a")), InvestorData::pending(link("d"))}); }},
        {"emptied", [&] { store.clear(); }},
        {"first import into the emptied queue", [&] {
             const QList<InvestorData> entries = {InvestorData::pending(link("d")), InvestorData::pending(link("e"))};
             store.append(entries, ResearchQueueIndex::of(entries));
         }},
    };
    for (const auto &[name, change] : changes) {
        change();
        const ResearchQueueIndex afresh = ResearchQueueIndex::of(store.entries());
        const ResearchQueueIndex &kept = store.index();
        EXPECT_EQ(kept.entryCount(), store.entries().size()) << name;
        EXPECT_EQ(kept.personCount(), afresh.personCount()) << name;
        EXPECT_EQ(kept.linkCount(), afresh.linkCount()) << name;
        EXPECT_EQ(kept.pendingCount(researched), afresh.pendingCount(researched)) << name;
        EXPECT_EQ(kept.pendingCount({}), afresh.pendingCount({})) << name;
        for (const QString &probe : probes) {
            const ResearchQueueIndex::Keys keys = ResearchQueueIndex::Keys::of(probe);
            EXPECT_EQ(kept.queuesPerson(keys.person), afresh.queuesPerson(keys.person)) << name << " " << probe.toStdString();
            EXPECT_EQ(kept.queuesLink(keys.normalized), afresh.queuesLink(keys.normalized)) << name << " " << probe.toStdString();
        }
    }
}

TEST_F(ResearchQueueStoreTest, ALongStoredQueueIsReadOnAWorkerAndAChangeMeanwhileActsOnEveryStoredPerson)
{
    const QString first = QStringLiteral("https://www.linkedin.com/in/stored-0");
    const QString added = QStringLiteral("https://www.linkedin.com/in/someone-new");
    struct Case
    {
        const char *name;
        std::function<void(ResearchQueueStore &)> change;
        qsizetype queued;
        qsizetype rows;
    };
    const std::vector<Case> cases = {
        {"status", [&](ResearchQueueStore &store) { EXPECT_TRUE(store.setStatus(first, ConnectionStatus::Connected)); }, longListSize, longListSize},
        {"append", [&](ResearchQueueStore &store) { EXPECT_EQ(store.append({InvestorData::pending(added), InvestorData::pending(first)}).size(), 1); },
         longListSize + 1, longListSize},
        {"removal", [&](ResearchQueueStore &store) { EXPECT_EQ(store.remove(first), 1); }, longListSize - 1, longListSize},
        {"list row", [&](ResearchQueueStore &store) {
             store.updateCombinedProfiles([&](QList<CombinedProfileData> &rows) { rows.append(CombinedProfileData::forEntry(InvestorData::pending(added))); });
         }, longListSize, longListSize + 1},
    };
    for (const Case &tried : cases) {
        user = UuidText::random();
        storeLongLists(QStringLiteral("stored"));
        HeldQueueReads held;
        ResearchQueueStore store([this] { return user; });
        QSignalSpy loading(&store, &ResearchQueueStore::loadingChanged);
        ASSERT_TRUE(store.isLoading()) << tried.name;
        EXPECT_TRUE(store.entries().isEmpty()) << tried.name;
        EXPECT_TRUE(store.combinedProfiles().isEmpty()) << tried.name;

        held.release();
        tried.change(store);
        EXPECT_FALSE(store.isLoading()) << tried.name;
        EXPECT_EQ(loading.count(), 1) << tried.name;
        const QList<InvestorData> stored = storedQueueOf(*user);
        EXPECT_EQ(stored.size(), tried.queued) << tried.name;
        EXPECT_EQ(store.entries().size(), tried.queued) << tried.name;
        EXPECT_EQ(store.index().personCount(), tried.queued) << tried.name;
        EXPECT_EQ(storedRowsOf(*user).size(), tried.rows) << tried.name;
        // The shared settings file stays short for the cases after this one.
        store.clear();
        store.replaceCombinedProfiles({});
    }
}

TEST_F(ResearchQueueStoreTest, AReadOfALongQueueEndsInOneSignalAndEveryPersonWithTheirIndex)
{
    storeLongLists(QStringLiteral("stored"));
    HeldQueueReads held;
    ResearchQueueStore store([this] { return user; });
    QSignalSpy changed(&store, &ResearchQueueStore::changed);
    ASSERT_TRUE(store.isLoading());
    EXPECT_EQ(store.index().personCount(), 0);

    held.release();
    ASSERT_TRUE(waitFor([&] { return !store.isLoading(); }));
    EXPECT_EQ(store.entries().size(), longListSize);
    EXPECT_EQ(store.combinedProfiles().size(), longListSize);
    EXPECT_EQ(store.index().personCount(), longListSize);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(runTask(ResearchQueueStore::untilLoaded(&store)).value_or(false));
}

TEST_F(ResearchQueueStoreTest, AnotherAccountSigningInWhileALongQueueIsReadNeverSeesOrStoresIt)
{
    storeLongLists(QStringLiteral("first-account"));
    HeldQueueReads held;
    ResearchQueueStore store([this] { return user; });
    ASSERT_TRUE(store.isLoading());
    bool waiterLoaded = true;
    bool waiterDone = false;
    auto waiter = [&]() -> QCoro::Task<> {
        waiterLoaded = co_await ResearchQueueStore::untilLoaded(&store);
        waiterDone = true;
    };
    waiter();

    user = accountB;
    store.reloadForCurrentUser();
    EXPECT_FALSE(store.isLoading());
    store.append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/b-only"))});
    ASSERT_TRUE(waitFor([&] { return waiterDone; }));
    EXPECT_FALSE(waiterLoaded) << "what waited for the first account's queue acts for no one";

    // The first account's read ends after the second account signed in: it is dropped.
    held.release();
    bulkWorkPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(linksOf(store.entries()), QStringList{QStringLiteral("https://www.linkedin.com/in/b-only")});
    EXPECT_TRUE(store.combinedProfiles().isEmpty());
    EXPECT_EQ(linksOf(storedQueueOf(accountB)), QStringList{QStringLiteral("https://www.linkedin.com/in/b-only")});
    EXPECT_EQ(storedQueueOf(accountA).size(), longListSize);
}

// Changes of a long queue whose index a worker has not made yet (the index is then made again
// for the changed queue rather than waited for) all end up in the index.
TEST_F(ResearchQueueStoreTest, ChangesWhileALongQueuesIndexIsStillBeingMadeAllReachTheIndex)
{
    QList<InvestorData> entries;
    for (int index = 0; index < 2500; ++index)
        entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/indexed-%1").arg(index)));
    ResearchQueueStore([this] { return user; }).replaceAll(entries);
    ResearchQueueStore::waitUntilSaved();

    // Every worker of the pool is held, so the index of the queue read next cannot be made.
    HeldBulkWorkers held;
    ResearchQueueStore store([this] { return user; });
    ASSERT_EQ(store.entries().size(), entries.size());
    store.update([](QList<InvestorData> &queue) {
        queue.removeAt(7);
        queue.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/added-while-indexing")));
    });
    EXPECT_EQ(store.remove(QStringLiteral("https://www.linkedin.com/in/indexed-9")), 1);
    held.release();

    const ResearchQueueIndex afresh = ResearchQueueIndex::of(store.entries());
    const ResearchQueueIndex &kept = store.index();
    EXPECT_EQ(kept.entryCount(), entries.size() - 1);
    EXPECT_EQ(kept.personCount(), afresh.personCount());
    EXPECT_EQ(kept.linkCount(), afresh.linkCount());
    EXPECT_TRUE(kept.queuesPerson(ResearchQueueIndex::Keys::of(QStringLiteral("https://www.linkedin.com/in/added-while-indexing")).person));
    EXPECT_FALSE(kept.queuesPerson(ResearchQueueIndex::Keys::of(QStringLiteral("https://www.linkedin.com/in/indexed-7")).person));
    EXPECT_FALSE(kept.queuesPerson(ResearchQueueIndex::Keys::of(QStringLiteral("https://www.linkedin.com/in/indexed-9")).person));
}
