/*
 * Turns one column of a parsed CSV file into queue entries, their index and their list rows. Each
 * cell is either queued or counted in the report, in a fixed order of tests: unreadable, refused,
 * already queued from this file, on the shortlist. The background function runs the same steps on
 * a worker pool.
 */
#include "services/research/CsvColumnLinks.h"

#include "platform/BulkWorkPool.h"
#include "platform/WorkerResult.h"
#include "services/research/CsvFileText.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/research/LinkedInProfileLink.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

CsvColumnLinks readColumnLinks(const QUrl &fileURL, const QString &codePage, qsizetype columnIndex, const QSet<QString> &onShortlist)
{
    return CsvColumnLinks::fromContents(CsvLinkFile::read(fileURL, codePage), columnIndex, onShortlist);
}

} // namespace

CsvColumnLinks CsvColumnLinks::fromContents(const CsvLinkFile::Contents &contents, qsizetype columnIndex, const QSet<QString> &onShortlist)
{
    CsvColumnLinks links;
    // The failure is passed on and the rest stays empty.
    if (!contents.table) {
        links.failure = contents.failure;
        return links;
    }
    links.report.unclosedQuoteRows = contents.table->unclosedQuoteRows;
    links.index.reserve(contents.table->rows.size());
    QSet<QString> seenOnShortlist;
    for (const CsvRecord &row : contents.table->rows) {
        // value() gives an empty string for a row too short to have this column.
        const QString cell = row.cells.value(columnIndex);
        // Tested before parsing, so that a damaged link is reported with its row and text instead
        // of counted as a refusal.
        if (CsvFileText::hasUnreadableLetters(cell) && cell.contains(QLatin1String("linkedin"), Qt::CaseInsensitive)) {
            links.report.unreadableRows.append({row.row, cell});
            continue;
        }
        LinkedInProfileLink::Refusal refusal = LinkedInProfileLink::Refusal::NotALinkedInLink;
        const std::optional<LinkedInProfileLink> profile = LinkedInProfileLink::parse(cell, &refusal);
        if (!profile) {
            links.report.countRefusal(refusal);
            continue;
        }
        if (links.index.queuesPerson(profile->key())) {
            ++links.report.alreadyThere;
            continue;
        }
        if (onShortlist.contains(profile->key())) {
            // Once per person, as the queued ones: the person's later rows are already there.
            const bool first = !seenOnShortlist.contains(profile->key());
            seenOnShortlist.insert(profile->key());
            // A shortlisted person in three rows adds one to onShortlist and two to alreadyThere.
            ++(first ? links.report.onShortlist : links.report.alreadyThere);
            continue;
        }
        // entries.size() is the position the new entry is about to take, so this has to come
        // before the append. Entries and listRows grow together and share positions.
        links.index.add(profile->link(), {profile->key(), normalizeLinkedInURL(profile->link())}, links.entries.size());
        links.entries.append(InvestorData::pending(profile->link()));
        links.listRows.append(CombinedProfileData::forEntry(links.entries.last()));
    }
    return links;
}

// The parameters are taken by value because the coroutine can outlive the caller's arguments while
// it waits.
QCoro::Task<CsvColumnLinks> CsvColumnLinks::readInBackground(QUrl fileURL, QString codePage, qsizetype columnIndex, QSet<QString> onShortlist)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &readColumnLinks, fileURL, codePage, columnIndex, std::move(onShortlist)));
}
