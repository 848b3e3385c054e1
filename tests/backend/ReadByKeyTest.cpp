// Long selects read a page at a time by key against the embedded backend: every row once and in
// the order asked for, through ties, rows without a value and pages that end exactly at the last
// row, and while rows are added and removed between pages.
#include "EmbeddedBackendFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

namespace {

// One of the founder's people as the tests store them: an id of its own, so that the order the
// rows are expected in is known before they are read.
struct Person
{
    QString id;
    QJsonValue createdAt;
    QString name;
};

// Ids of one test's people: their order is the number's, and no other test's people share them.
QString personId(int index)
{
    static const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    static int test = 0;
    static const ::testing::TestInfo *current = nullptr;
    if (const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info(); info != current) {
        current = info;
        ++test;
    }
    return QStringLiteral("%1-%2-4000-8000-%3").arg(run).arg(test, 4, 10, QLatin1Char('0')).arg(index, 12, 10, QLatin1Char('0'));
}

QString day(int number)
{
    return QStringLiteral("2026-03-%1T09:00:00+00:00").arg(number, 2, 10, QLatin1Char('0'));
}

// Ten people: three share a day, two another, two have none, and the ids run against the days.
QList<Person> tiedPeople()
{
    const QList<QJsonValue> days = {day(3), day(1), day(3), QJsonValue(), day(2), day(1), day(3), QJsonValue(), day(4), day(2)};
    const QStringList names = {"Cleo", "Ada", "Cleo", "Dan", "Bo", "Ada", "Eve", "Bo", "Fay", "Gus"};
    QList<Person> people;
    for (int index = 0; index < days.size(); ++index)
        people.append({personId(10 - index), days.at(index), names.at(index)});
    return people;
}

QJsonObject rowOf(const Person &person)
{
    return {{QStringLiteral("id"), person.id},
            {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/key-%1").arg(person.id.right(4))},
            {QStringLiteral("name"), person.name},
            {QStringLiteral("created_at"), person.createdAt}};
}

// The ids in the order a read by key gives: the rows with a value by it, ties by id the same
// way, then the rows without one by id.
QStringList expectedOrder(QList<Person> people, const PageOrder &order)
{
    const auto valueOf = [&order](const Person &person) {
        return order.column == QStringLiteral("name") ? QJsonValue(person.name) : person.createdAt;
    };
    std::sort(people.begin(), people.end(), [&](const Person &left, const Person &right) {
        const QJsonValue a = order.column == PageOrder::uniqueColumn ? QJsonValue(left.id) : valueOf(left);
        const QJsonValue b = order.column == PageOrder::uniqueColumn ? QJsonValue(right.id) : valueOf(right);
        if (a.isNull() != b.isNull())
            return b.isNull();
        if (a != b)
            return order.ascending == (a.toString() < b.toString());
        return order.ascending == (left.id < right.id);
    });
    QStringList ids;
    for (const Person &person : people)
        ids.append(person.id);
    return ids;
}

QStringList idsOf(const QJsonArray &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace

class ReadByKeyTest : public EmbeddedBackendFixture
{
protected:
    void storePeople(const QList<Person> &people)
    {
        QJsonArray rows;
        for (const Person &person : people)
            rows.append(rowOf(person));
        const auto stored = runTask(client->from(QStringLiteral("linkedin_profiles")).insert(rows).execute());
        ASSERT_TRUE(stored && stored->ok()) << (stored ? stored->error().description().toStdString() : "no answer");
    }

    BackendQuery people(const QString &columns = QStringLiteral("*"))
    {
        BackendQuery query = client->from(QStringLiteral("linkedin_profiles"));
        query.select(columns).eq(QStringLiteral("user_id"), client->storedSession()->user.id);
        return query;
    }

    std::unique_ptr<BackendClient> client = signedInClient();
};

// Each order and page size reads every row once, in order, with the count of the rows and the
// rows read so far after each page, the last page marked.
TEST_F(ReadByKeyTest, EveryRowIsReadOnceInOrderThroughTiesAndRowsWithoutAValue)
{
    storePeople(tiedPeople());
    struct Case
    {
        const char *name;
        PageOrder order;
        qint64 pageSize;
        QString columns;
    };
    const QList<Case> cases = {
        {"ties straddling pages", PageOrder::by(QStringLiteral("created_at")), 2, QStringLiteral("*")},
        {"newest first", PageOrder::by(QStringLiteral("created_at"), false), 3, QStringLiteral("*")},
        {"pages ending at the last dated row", PageOrder::by(QStringLiteral("created_at")), 4, QStringLiteral("*")},
        {"one page for all", PageOrder::by(QStringLiteral("created_at")), 1000, QStringLiteral("*")},
        {"a text column, the key columns not selected", PageOrder::by(QStringLiteral("name")), 2, QStringLiteral("name")},
        {"the unique column alone, descending", PageOrder::by(PageOrder::uniqueColumn, false), 3, QStringLiteral("name")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QList<BackendQuery::PagesRead> progress;
        auto read = std::make_shared<QJsonArray>();
        const BackendQuery::PageReader keep = [read](const QJsonArray &rows) -> BackendResult<void> {
            for (const QJsonValue &row : rows)
                read->append(row);
            return {};
        };
        const BackendQuery::PageDone note = [&progress](BackendQuery::PagesRead pages) -> QCoro::Task<> {
            progress.append(pages);
            co_return;
        };
        const auto done = runTask(people(test.columns).exactCount().readAllByKeyOnWorker(test.order, keep, note, test.pageSize));
        ASSERT_TRUE(done && done->ok()) << (done ? done->error().description().toStdString() : "no answer");
        EXPECT_EQ(idsOf(*read), expectedOrder(tiedPeople(), test.order));
        ASSERT_FALSE(progress.isEmpty());
        // The rows without a date are counted when their pages begin.
        EXPECT_EQ(progress.last().total, 10);
        for (qsizetype page = 0; page < progress.size(); ++page) {
            EXPECT_GE(progress[page].total.value_or(0), progress[page].rows) << "page " << page;
            EXPECT_EQ(progress[page].finished, page == progress.size() - 1) << "page " << page;
            if (page > 0) {
                EXPECT_GE(progress[page].rows, progress[page - 1].rows) << "page " << page;
            }
        }
        EXPECT_EQ(progress.last().rows, 10);
    }
}

// Between the pages of a read, rows already read and rows still to come are removed and rows
// are added: everyone there from start to end is read once, the row removed before its page
// never, the one added after the last key once, and nobody twice.
TEST_F(ReadByKeyTest, RowsAddedAndRemovedBetweenPagesMakeNobodyReadTwiceOrMissed)
{
    const QList<Person> stored = tiedPeople();
    storePeople(stored);
    const QStringList order = expectedOrder(stored, PageOrder::by(QStringLiteral("created_at")));
    const QString readFirst = order.at(0);
    const QString removedAhead = order.at(7);
    const Person addedLate{personId(99), day(28), QStringLiteral("Late")};
    // Before the last key read (the first day, the smallest id): the next read finds it.
    const Person addedBehind{personId(0), day(1), QStringLiteral("Behind")};
    auto read = std::make_shared<QJsonArray>();
    const BackendQuery::PageReader keep = [read](const QJsonArray &rows) -> BackendResult<void> {
        for (const QJsonValue &row : rows)
            read->append(row);
        return {};
    };
    bool changed = false;
    BackendClient *writer = client.get();
    const QStringList removed{readFirst, removedAhead};
    const QJsonArray added{rowOf(addedLate), rowOf(addedBehind)};
    const BackendQuery::PageDone change = [&](BackendQuery::PagesRead) -> QCoro::Task<> {
        if (std::exchange(changed, true))
            co_return;
        for (const QString &id : removed)
            (void)co_await writer->from(QStringLiteral("linkedin_profiles")).deleteRows().eq(QStringLiteral("id"), id).execute();
        (void)co_await writer->from(QStringLiteral("linkedin_profiles")).insert(added).execute();
    };
    const auto done = runTask(people().readAllByKeyOnWorker(PageOrder::by(QStringLiteral("created_at")), keep, change, 2));
    ASSERT_TRUE(done && done->ok()) << (done ? done->error().description().toStdString() : "no answer");
    ASSERT_TRUE(changed);
    // The last dated row went before its page; the row added after every date takes its place.
    QStringList expected = order;
    expected[7] = addedLate.id;
    const QStringList ids = idsOf(*read);
    EXPECT_EQ(ids.size(), QSet<QString>(ids.cbegin(), ids.cend()).size()) << ids.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ids, expected);
}

// A page its reader cannot take ends the read with the reader's error, and no page after it is read.
TEST_F(ReadByKeyTest, APageTheReaderRefusesEndsTheRead)
{
    storePeople(tiedPeople());
    int pages = 0;
    const BackendQuery::PageReader refuseSecond = [&pages](const QJsonArray &) -> BackendResult<void> {
        if (++pages == 2)
            return BackendError::decoding(QStringLiteral("row 1: unreadable"));
        return {};
    };
    const auto done = runTask(people().readAllByKeyOnWorker(PageOrder::by(QStringLiteral("created_at")), refuseSecond, {}, 3));
    ASSERT_TRUE(done.has_value());
    ASSERT_FALSE(done->ok());
    EXPECT_EQ(done->error().kind, BackendError::Kind::Decoding);
    EXPECT_EQ(pages, 2);
}
