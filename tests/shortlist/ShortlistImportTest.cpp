/*
 * Drives the shortlist's ways of adding people: typed links, a CSV file whose people go to
 * research, and a CSV file that brings its own messages. A file import runs in two steps, first
 * loadCSVHeaders and then the processing of the chosen columns, with the file remembered in the
 * view model between them. Research imports end in the shared queue store, and imports with
 * messages end in the database. The tests check those results along with the lines reported to the
 * user and the requests to open the queue.
 */
#include "ShortlistFixture.h"

#include <gmock/gmock.h>

#include "features/shortlist/InvestorTableImports.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ManualLinkedInEntry.h"
#include "platform/Defaults.h"
#include "services/research/LinkedInProfileLink.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/StoredListText.h"
#include "services/research/ShortlistedPeople.h"
#include "support/HeldQueueReads.h"
#include "support/RunTask.h"

#include <QSignalSpy>

namespace {

QStringList queuedShortlistLinks()
{
    QStringList links;
    for (const InvestorData &entry : ResearchQueueStore::shared().entries())
        links.append(entry.linkedinLink);
    return links;
}

// The lines the screen was given to show, in order, as one text.
std::string reportedLines(const QSignalSpy &reports)
{
    // An empty report shows as two bars in a row: "a", "" and "b" become "a||b".
    QStringList lines;
    for (const QList<QVariant> &report : reports)
        lines.append(report.first().toString());
    return lines.join(QLatin1Char('|')).toStdString();
}

} // namespace

// addUrl returns an empty string for an accepted link and otherwise the message to show. Of the
// nine calls here three are accepted.
TEST(ManualLinkedInEntryTest, ChecksEachLinkAndHandsOverPendingEntriesInOrder)
{
    ManualLinkedInEntry entry;
    EXPECT_EQ(entry.addUrl(QStringLiteral("   ")), ManualLinkedInEntry::emptyLinkMessage);
    EXPECT_EQ(entry.addUrl(QStringLiteral("https://example.com/in/ada")), ManualLinkedInEntry::invalidLinkMessage);
    EXPECT_EQ(entry.addUrl(QStringLiteral("https://www.linkedin.com/company/acme")), ManualLinkedInEntry::invalidLinkMessage);
    // Surrounding white space is dropped and the host is written in lower case, while the name in
    // the path keeps its capital: the stored link ends in /in/Ada.
    EXPECT_EQ(entry.addUrl(QStringLiteral("  https://www.LinkedIn.com/in/Ada \n")), QString());
    // Counts as a repeat of Ada although the scheme is missing, the case differs and a slash
    // follows.
    EXPECT_EQ(entry.addUrl(QStringLiteral("www.linkedin.com/in/ada/")), ManualLinkedInEntry::repeatedLinkMessage);
    // A Sales Navigator link gets its own sentence instead of the general message for invalid
    // links.
    EXPECT_EQ(entry.addUrl(QStringLiteral("https://www.linkedin.com/sales/lead/ACwAAA1,NAME_SEARCH,x")), LinkedInProfileLink::salesNavigatorSentence);
    EXPECT_EQ(entry.addUrl(QStringLiteral("linkedin.com/in/bo (met at Slush)")), QString());
    // The mobile path is reduced to the plain profile path before the comparison, so this is bo
    // again; cy below is new and is stored without mwlite.
    EXPECT_EQ(entry.addUrl(QStringLiteral("https://www.linkedin.com/mwlite/in/bo")), ManualLinkedInEntry::repeatedLinkMessage);
    EXPECT_EQ(entry.addUrl(QStringLiteral("https://www.linkedin.com/mwlite/in/cy")), QString());
    EXPECT_EQ(entry.addedUrls(), QStringList({"https://www.linkedin.com/in/Ada", "https://www.linkedin.com/in/bo", "https://www.linkedin.com/in/cy"}));
    const QList<InvestorData> records = entry.records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].linkedinLink, QStringLiteral("https://www.linkedin.com/in/bo"));
    EXPECT_EQ(records[0].status, ConnectionStatus::Pending);
    EXPECT_NE(records[0].id, records[1].id);
    // Removal is by position, and the later links move up.
    entry.removeUrl(0);
    EXPECT_EQ(entry.addedUrls(), QStringList({"https://www.linkedin.com/in/bo", "https://www.linkedin.com/in/cy"}));
}

class ShortlistImportTest : public ShortlistFixture
{
protected:
    // Members are built in the order they are declared, so the view model and the queue exist
    // before imports receives them, and they are destroyed after it.
    struct Screen
    {
        InvestorTableViewModel viewModel;
        ProcessingQueueManager queue{ResearchQueueStore::shared(), nullptr};
        InvestorTableImports imports{viewModel, queue, ResearchQueueStore::shared()};
    };
};

TEST_F(ShortlistImportTest, TheResearchImportQueuesProfileLinksOfTheChosenColumnOnce)
{
    signUpFounder();
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/already"))});
    // The file opens with a byte order mark and a blank line, and has a comma inside a quoted
    // header and a line break inside a quoted name. Ada and Bo are new. Al is queued already and
    // Re repeats Ada, which makes 2 already there. Co is a company page; Ev's host merely begins
    // like LinkedIn's and Short has no second cell, so these two count as without a link.
    const QUrl file = writeCsv(QStringLiteral("links.csv"),
                               "\xEF\xBB\xBF\r\n"
                               "Name,\"Profile, link\"\r\n"
                               "Ada,https://www.linkedin.com/in/ada\r\n"
                               "\"Quill,\r\nBo\",\" https://linkedin.com/in/bo \"\r\n"
                               "Co,https://www.linkedin.com/company/acme\r\n"
                               "Ev,https://linkedin.com.evil.example/in/ev\r\n"
                               "Short\r\n"
                               "Al,https://www.linkedin.com/in/already\r\n"
                               "Re,https://www.linkedin.com/in/ada\r\n");
    Screen screen;
    QSignalSpy popup(&screen.imports, &InvestorTableImports::processingQueuePopupRequested);
    QSignalSpy reports(&screen.imports, &InvestorTableImports::importReported);
    ASSERT_TRUE(runVoidTask(screen.imports.loadCSVHeaders(file)));
    EXPECT_EQ(screen.viewModel.csvHeaders(), QStringList({"Name", "Profile, link"}));
    EXPECT_TRUE(screen.viewModel.showColumnSelectorPopup());
    // Columns count from 0, so 1 is "Profile, link".
    ASSERT_TRUE(runVoidTask(screen.imports.processCSVWithSelectedColumn(1)));
    EXPECT_EQ(queuedShortlistLinks(), QStringList({"https://www.linkedin.com/in/already", "https://www.linkedin.com/in/ada", "https://www.linkedin.com/in/bo"}));
    EXPECT_EQ(popup.size(), 1);
    // The empty report between the two reading lines clears the first one once the headers are in
    // and the column is to be chosen.
    EXPECT_EQ(reportedLines(reports), "Reading “links.csv”…||Reading “links.csv”…|Added 2 people to research; 2 were already there. "
                                      "Skipped 3 rows: 2 without a LinkedIn profile link, 1 LinkedIn page that isn’t a profile.");
    EXPECT_FALSE(screen.viewModel.pendingFileURL().has_value());
}

TEST_F(ShortlistImportTest, AHeaderOnlyOrEmptyFileQueuesNothingAndSaysSo)
{
    signUpFounder();
    Screen screen;
    QSignalSpy reports(&screen.imports, &InvestorTableImports::importReported);
    // A line holding just a space counts as empty, so the file has no header to offer and the
    // column choice stays closed.
    ASSERT_TRUE(runVoidTask(screen.imports.loadCSVHeaders(writeCsv(QStringLiteral("empty.csv"), " \r\n\r\n"))));
    EXPECT_FALSE(screen.viewModel.showColumnSelectorPopup());
    EXPECT_EQ(reportedLines(reports), "Reading “empty.csv”…|CSV file is empty or contains only empty lines");

    // Created after the first file, so it counts the requests made for header.csv alone, whereas
    // reports spans both files and is read from its end.
    QSignalSpy popup(&screen.imports, &InvestorTableImports::processingQueuePopupRequested);
    ASSERT_TRUE(runVoidTask(screen.imports.loadCSVHeaders(writeCsv(QStringLiteral("header.csv"), "Name,Link\n"))));
    ASSERT_TRUE(runVoidTask(screen.imports.processCSVWithSelectedColumn(1)));
    EXPECT_TRUE(queuedShortlistLinks().isEmpty());
    EXPECT_EQ(popup.size(), 0) << "an import that added no one opens no empty queue";
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().first().toString().toStdString(), "No one new was added. The file has no rows below its header.");
}

// A file whose people were all researched since it was last imported queues no one again and
// opens no queue; its line says why.
TEST_F(ShortlistImportTest, AFileOfPeopleAllResearchedAlreadySaysSoAndQueuesNoOne)
{
    signUpFounder();
    const QUrl file = writeCsv(QStringLiteral("links.csv"), "Name,URL\nAda,https://www.linkedin.com/in/ada\nBo,https://www.linkedin.com/in/bo\n");
    Screen screen;
    QSignalSpy popup(&screen.imports, &InvestorTableImports::processingQueuePopupRequested);
    QSignalSpy reports(&screen.imports, &InvestorTableImports::importReported);
    ASSERT_TRUE(runVoidTask(screen.imports.loadCSVHeaders(file)));
    ASSERT_TRUE(runVoidTask(screen.imports.processCSVWithSelectedColumn(1)));
    EXPECT_EQ(reports.last().first().toString().toStdString(), "Added 2 people to research.");
    EXPECT_EQ(popup.size(), 1);

    // The fixture's default columns include a reason, which makes these rows count as researched.
    addProfile({{QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/ada")}});
    addProfile({{QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/bo")}});
    ASSERT_TRUE(runVoidTask(screen.queue.syncQueueWithDatabase()));
    // The queue has to be empty here; otherwise the second import would find both people queued
    // rather than researched, and would report something else.
    ASSERT_TRUE(queuedShortlistLinks().isEmpty());

    ASSERT_TRUE(runVoidTask(screen.imports.loadCSVHeaders(file)));
    ASSERT_TRUE(runVoidTask(screen.imports.processCSVWithSelectedColumn(1)));
    EXPECT_EQ(reports.last().first().toString().toStdString(), "No one new was added: all 2 people in the file were researched already.");
    EXPECT_TRUE(queuedShortlistLinks().isEmpty());
    // The single request is the one from the first import.
    EXPECT_EQ(popup.size(), 1) << "no queue opens for no one";
}

TEST_F(ShortlistImportTest, TheSkipResearchImportStoresValidRowsThatShowAfterTheReload)
{
    signUpFounder();
    // Ada's record spans the second and third lines of the file because of the break in her
    // message, which puts Ed's unclosed quote on the seventh. Bo's host is not LinkedIn, Cy has no
    // name and Di has no messages. That gives 1 row stored and 4 skipped: 1 for the link, 2 for a
    // missing name or message, 1 for the quote.
    const QUrl file = writeCsv(QStringLiteral("messages.csv"),
                               "Link,Name,Connect,Cold\r\n"
                               "https://www.linkedin.com/in/ada,Ada Quill,\"Hi Ada,\r\nglad to connect\",\"Cold \"\"one\"\"\"\r\n"
                               "https://evil.example/in/bo,Bo,Hi,Cold\r\n"
                               "https://www.linkedin.com/in/cy,,Hi,Cold\r\n"
                               "https://www.linkedin.com/in/di,Di\r\n"
                               "https://www.linkedin.com/in/ed,Ed,\"Hi,Cold\r\n");
    Screen screen;
    QSignalSpy reports(&screen.imports, &InvestorTableImports::importReported);
    ASSERT_TRUE(runVoidTask(screen.imports.loadCSVHeaders(file)));
    // The positions stand for link, name, connection request and cold message, in that order.
    ASSERT_TRUE(runVoidTask(screen.imports.processCSVWithSkipResearch({0, 1, 2, 3})));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().first().toString().toStdString(), "Added 1 person to your shortlist with your messages. Skipped 4 rows: 1 without a "
                                                               "LinkedIn profile link, 2 without a name or message, 1 with a quote that never closes (line 7).")
        << reportedLines(reports);
    const QJsonArray rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value(QStringLiteral("profile_url")).toString(), QStringLiteral("https://www.linkedin.com/in/ada"));
    // The cell's CRLF is stored as a single line feed.
    EXPECT_EQ(row.value(QStringLiteral("linkedin_connection_request")).toString(), QStringLiteral("Hi Ada,\nglad to connect"));
    // A doubled quote inside a quoted cell stands for one quote, and the outer pair is dropped.
    EXPECT_EQ(row.value(QStringLiteral("linkedin_coldoutreach")).toString(), QStringLiteral("Cold \"one\""));
    // The file has no column for the reason or for the score below; the import fills in both.
    EXPECT_EQ(row.value(QStringLiteral("reason")).toString(), ShortlistedPeople::researchDoneByUser);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("final_similarity_score")).toDouble(), 0.99);
    // The test never loads the list itself, so the row is here because the import reloaded it.
    ASSERT_EQ(screen.viewModel.investors().size(), 1);
    EXPECT_EQ(screen.viewModel.investors().first().name, QStringLiteral("Ada Quill"));
    EXPECT_THAT(console->text().toStdString(), ::testing::HasSubstr("📊 Skip research processing completed: 1 successful, 4 errors"));
    EXPECT_THAT(console->text().toStdString(), ::testing::HasSubstr("⚠️ Row 7 has a quote that never closes, skipping"));
    // These people need no research, so the queue stays empty.
    EXPECT_TRUE(ResearchQueueStore::shared().entries().isEmpty());
}

TEST_F(ShortlistImportTest, TypedLinksJoinTheQueueWithoutRepeats)
{
    signUpFounder();
    Screen screen;
    ManualLinkedInEntry entry;
    entry.addUrl(QStringLiteral("https://www.linkedin.com/in/ada"));
    entry.addUrl(QStringLiteral("https://www.linkedin.com/in/bo"));
    QSignalSpy popup(&screen.imports, &InvestorTableImports::processingQueuePopupRequested);
    ASSERT_TRUE(runVoidTask(screen.imports.handleManualInvestorsAdded(entry.records())));
    // The same records again: the queue must not grow.
    ASSERT_TRUE(runVoidTask(screen.imports.handleManualInvestorsAdded(entry.records())));
    EXPECT_EQ(queuedShortlistLinks(), QStringList({"https://www.linkedin.com/in/ada", "https://www.linkedin.com/in/bo"}));
    // Typed links ask for the queue even when they add no one, unlike a file import.
    EXPECT_EQ(popup.size(), 2);
    EXPECT_THAT(console->text().toStdString(), ::testing::HasSubstr("Added 0 new investors to processing queue"));
}

// The app starts over a long stored queue; while it is still read, the queue's line says so (not
// "Queue empty") and an import waits for it: the stored queue ends with everyone, the new person once.
TEST_F(ShortlistImportTest, AnImportWhileALongQueueIsReadAtTheStartKeepsEveryStoredPerson)
{
    signUpFounder();
    constexpr int storedPeople = 4000;
    QList<InvestorData> entries;
    for (int at = 0; at < storedPeople; ++at)
        entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/stored-%1").arg(at)));
    ResearchQueueStore &store = ResearchQueueStore::shared();
    ASSERT_TRUE(store.replaceAll(entries));
    QList<CombinedProfileData> rows;
    for (const InvestorData &entry : std::as_const(entries))
        rows.append(CombinedProfileData::forEntry(entry));
    ASSERT_TRUE(store.replaceCombinedProfiles(rows));
    // Everything must be saved first, since the reload below reads the stored queue back.
    ResearchQueueStore::waitUntilSaved();

    // Created before the reload, so the read cannot finish before the test has looked at the
    // loading state.
    HeldQueueReads held;
    store.reloadForCurrentUser();
    ASSERT_TRUE(store.isLoading());
    Screen screen;
    EXPECT_EQ(screen.queue.statusMessage(), ResearchQueueStore::loadingSentence);
    QSignalSpy reports(&screen.imports, &InvestorTableImports::importReported);
    // One person is new and one is among the stored 4,000, so the final line must say 1 added and
    // 1 already there.
    const QUrl file = writeCsv(QStringLiteral("more.csv"), "URL\r\nhttps://www.linkedin.com/in/new-one\r\nhttps://www.linkedin.com/in/stored-3\r\n");
    ASSERT_TRUE(runVoidTask(screen.imports.loadCSVHeaders(file)));
    bool ended = false;
    // The import cannot finish until the reads are released, so it is started without waiting for
    // it, and the flag tells when it ends. The lambda is a named variable because the suspended
    // coroutine still uses its captures; a temporary would be gone by then.
    auto import = [&]() -> QCoro::Task<> {
        co_await screen.imports.processCSVWithSelectedColumn(0);
        ended = true;
    };
    import();
    // Waits until the import itself reports the loading queue. Releasing earlier could let the
    // read finish first, and the waiting would go untested.
    ASSERT_TRUE(waitFor([&] { return !reports.isEmpty() && reports.last().first().toString() == ResearchQueueStore::loadingSentence; }))
        << reportedLines(reports);
    EXPECT_TRUE(store.isLoading());

    held.release();
    ASSERT_TRUE(waitFor([&] { return ended; }));
    EXPECT_EQ(reports.last().first().toString().toStdString(), "Added 1 person to research; 1 was already there.");
    ResearchQueueStore::waitUntilSaved();
    // Reads the saved bytes instead of asking the store, so the check covers what the next start
    // would load and not just what is in memory. Missing or unreadable data becomes an empty array
    // of bytes, and the assertions below then fail.
    const auto stored = InvestorData::listFromJson(StoredListText::unpack(Defaults::standard().data(store.userKey(ResearchQueueStore::investorsKey))).value_or(QByteArray()));
    ASSERT_TRUE(stored.ok());
    // 4,000 stored people and one new one: neither was the stored queue overwritten by the import,
    // nor was stored-3 added twice.
    ASSERT_EQ(stored.value().size(), storedPeople + 1);
    EXPECT_EQ(stored.value().last().linkedinLink, QStringLiteral("https://www.linkedin.com/in/new-one"));
    EXPECT_EQ(screen.queue.statusMessage(), QStringLiteral("Ready to process 4,001 investors"));
}
