/*
 * Turns the rows of a CSV file into profile rows ready to store, together with a report of what
 * was left out. readInBackground() hands its inputs to a worker of the bulk pool, where the file
 * is read and fromContents() puts each row through a chain of checks; the first check a row fails
 * decides where the report counts it. Rows that pass become JSON objects through profileInsert(),
 * and storing them is left to the caller.
 */
#include "features/shortlist/SkipResearchRows.h"

#include "platform/BulkWorkPool.h"
#include "platform/WorkerResult.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/CsvFileText.h"
#include "services/research/LinkedInProfileLink.h"
#include "services/research/ShortlistedPeople.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <initializer_list>

namespace {

SkipResearchRows readSkipResearchRows(const QUrl &fileURL, const QString &codePage, const SkipResearchRows::Columns &columns, const QString &userId,
                                      const QSet<QString> &shortlisted)
{
    return SkipResearchRows::fromContents(CsvLinkFile::read(fileURL, codePage), columns, userId, shortlisted);
}

// Takes pointers because a list of QString values would copy each cell; the cells only have to
// live for the length of the call.
bool anyUnreadable(std::initializer_list<const QString *> cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const QString *cell) { return CsvFileText::hasUnreadableLetters(*cell); });
}

} // namespace

qsizetype SkipResearchRows::Columns::lowest() const
{
    return std::min({linkedIn, name, connectionMessage, coldMessage});
}

qsizetype SkipResearchRows::Columns::highest() const
{
    return std::max({linkedIn, name, connectionMessage, coldMessage});
}

SkipResearchRows SkipResearchRows::fromContents(const CsvLinkFile::Contents &contents, const Columns &columns, const QString &userId,
                                                const QSet<QString> &shortlisted)
{
    SkipResearchRows made;
    // Set before the early return below, so the report of a failed read names its destination too.
    made.report.destination = CsvImportReport::Destination::Shortlist;
    if (!contents.table) {
        made.failure = contents.failure;
        return made;
    }
    const QList<CsvRecord> &rows = contents.table->rows;
    printConsoleLine(QStringLiteral("📊 Processing %1 rows with skip research").arg(rows.size()));
    made.report.unclosedQuoteRows = contents.table->unclosedQuoteRows;
    for (const qsizetype row : contents.table->unclosedQuoteRows)
        printConsoleLine(QStringLiteral("⚠️ Row %1 has a quote that never closes, skipping").arg(row));
    made.inserts.reserve(rows.size());
    made.links.reserve(rows.size());
    // Keys of the people met so far in this file. A row's key goes in only after its letters, link
    // and texts have passed, so a broken first row does not keep a later good row of the same
    // person out.
    QSet<QString> inFile;
    inFile.reserve(rows.size());
    for (const CsvRecord &row : rows) {
        // The highest index answers for all four columns: with columns 0, 2, 3 and 5, a row of
        // five cells is skipped and a row of six goes on. This has to come before the cells are
        // taken by index below.
        if (columns.highest() >= row.cells.size()) {
            printConsoleLine(QStringLiteral("⚠️ Row %1 missing required columns - has %2 columns, needs indices up to %3, skipping")
                                 .arg(row.row)
                                 .arg(row.cells.size())
                                 .arg(columns.highest()));
            // Rows that are too short share this count with rows whose name or messages are empty.
            ++made.report.withoutTexts;
            continue;
        }
        const QString &link = row.cells[columns.linkedIn];
        const QString &name = row.cells[columns.name];
        const QString &connection = row.cells[columns.connectionMessage];
        const QString &cold = row.cells[columns.coldMessage];
        // A letter read wrongly would be stored and later sent to the person as written.
        if (anyUnreadable({&link, &name, &connection, &cold})) {
            printConsoleLine(QStringLiteral("⚠️ Row %1 has letters that can't be read, skipping").arg(row.row));
            made.report.unreadableRows.append({row.row, name});
            continue;
        }
        // The letters are checked first, so a link with an unreadable letter is reported as
        // unreadable and not as a refused link. The value given here is what gets counted if
        // parse() fails without setting another.
        LinkedInProfileLink::Refusal refusal = LinkedInProfileLink::Refusal::NotALinkedInLink;
        const std::optional<LinkedInProfileLink> profile = LinkedInProfileLink::parse(link, &refusal);
        if (!profile) {
            printConsoleLine(QStringLiteral("⚠️ Row %1 has invalid LinkedIn URL: %2, skipping").arg(row.row).arg(link));
            made.report.countRefusal(refusal);
            continue;
        }
        if (name.isEmpty() || connection.isEmpty() || cold.isEmpty()) {
            printConsoleLine(QStringLiteral("⚠️ Row %1 has empty required fields, skipping").arg(row.row));
            ++made.report.withoutTexts;
            continue;
        }
        // A person's later rows count as already there, whether their first one is stored now
        // or was on the shortlist before.
        if (inFile.contains(profile->key())) {
            ++made.report.alreadyThere;
            continue;
        }
        // Noted before the shortlist check, so a person already on the shortlist with three good
        // rows here counts once as onShortlist and twice as alreadyThere.
        inFile.insert(profile->key());
        if (shortlisted.contains(profile->key())) {
            ++made.report.onShortlist;
            continue;
        }
        // Both lists grow together: the link at a position belongs to the insert at the same
        // position. The parsed link goes into both, not the cell's own text.
        made.inserts.append(profileInsert(userId, profile->link(), name, connection, cold));
        made.links.append(profile->link());
    }
    return made;
}

// The parameters are taken by value so that the coroutine owns them while it waits, even when the
// caller's own variables are gone.
QCoro::Task<SkipResearchRows> SkipResearchRows::readInBackground(QUrl fileURL, QString codePage, Columns columns, QString userId, QSet<QString> shortlisted)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &readSkipResearchRows, fileURL, codePage, columns, userId, std::move(shortlisted)));
}

// Within one import, rows differ only in the link, the name and the two messages; the rest is the
// same for each person. The profile details the file does not supply are filled with notAvailable
// instead of being left out, and both reason fields carry the same text.
QJsonObject SkipResearchRows::profileInsert(const QString &userId, const QString &link, const QString &name, const QString &connectionMessage,
                                            const QString &coldMessage)
{
    return QJsonObject{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("profile_url"), link},
        {QStringLiteral("name"), name},
        {QStringLiteral("linkedin_connection_request"), connectionMessage},
        {QStringLiteral("linkedin_coldoutreach"), coldMessage},
        {QStringLiteral("headline"), notAvailable},
        {QStringLiteral("location"), notAvailable},
        {QStringLiteral("current_position"), notAvailable},
        {QStringLiteral("summary"), notAvailable},
        {QStringLiteral("experiences"), notAvailable},
        {QStringLiteral("education"), notAvailable},
        {QStringLiteral("contact"), true},
        {QStringLiteral("reason"), ShortlistedPeople::researchDoneByUser},
        {QStringLiteral("short_reason"), ShortlistedPeople::researchDoneByUser},
        {QStringLiteral("outreach_status"), QStringLiteral("not contacted")},
        {QStringLiteral("archived"), false},
        {QStringLiteral("final_similarity_score"), 0.99},
    };
}
