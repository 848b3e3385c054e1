/*
 * Brings people into the shortlist from a CSV file or from manual entry. A file import has two
 * stages: loadCSVHeaders reads the header and leaves the file and its headers pending on the view
 * model, then one of the two process methods reads the rows of the chosen columns. One adds the
 * people to the research queue, the other stores them directly with the founder's own messages.
 * File imports share one flag, so a second cannot start during the first. Each wait may outlast
 * this object or the view model, so the pointers are tested again after it before members are
 * used.
 */
#include "features/shortlist/InvestorTableImports.h"

#include "features/shortlist/InvestorTableViewModel.h"
#include "models/CountText.h"
#include "platform/BackgroundRelease.h"
#include "platform/FlagHold.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BulkInsert.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/CsvColumnLinks.h"
#include "services/research/CsvLinkFile.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ShortlistedPeople.h"
#include "services/session/SessionServices.h"

namespace {

// The code both servers answer a second row for the same person with.
const QString uniqueViolationCode = QStringLiteral("23505");

} // namespace

InvestorTableImports::InvestorTableImports(InvestorTableViewModel &viewModel, ProcessingQueueManager &queue, ResearchQueueStore &store,
                                           QObject *parent)
    : QObject(parent)
    , m_viewModel(&viewModel)
    , m_queue(&queue)
    , m_store(store)
{
}

// Only tests and logs. Callers take the flag right after it without a wait between, so two imports
// cannot both pass.
bool InvestorTableImports::mayStartImport() const
{
    if (m_importing)
        printConsoleLine(QStringLiteral("📊 CSV IMPORT: another file is being imported; this one waits for the founder to pick it again"));
    return !m_importing;
}

// Signals only a real change. The import methods can therefore clear the flag early, and clearing
// it once more at their end is silent.
void InvestorTableImports::setImporting(bool importing)
{
    if (m_importing == importing)
        return;
    m_importing = importing;
    Q_EMIT importingChanged();
}

// Reads no more than the header and adds nobody. On success the column selector opens; on failure
// the reason is reported and whatever was pending before stays untouched.
QCoro::Task<> InvestorTableImports::loadCSVHeaders(QUrl fileURL)
{
    if (!mayStartImport())
        co_return;
    QPointer<InvestorTableImports> self(this);
    const auto importEnds = holdFlag(this, &InvestorTableImports::setImporting);
    Q_EMIT importReported(CsvImportReport::readingSentence(fileURL));
    const CsvLinkFile::Contents file = co_await CsvLinkFile::readHeaderInBackground(fileURL);
    if (!self || !m_viewModel)
        co_return;
    if (!file.table) {
        printConsoleLine(QStringLiteral("Error reading or parsing CSV header: ") + file.failure);
        Q_EMIT importReported(file.failure);
        co_return;
    }
    // An empty report takes the reading sentence away again.
    Q_EMIT importReported({});
    const QStringList headers = file.table->header.cells;
    printConsoleLine(QStringLiteral("📊 CSV IMPORT: Parsed %1 headers on row %2: %3")
                         .arg(headers.size())
                         .arg(file.table->header.row)
                         .arg(headers.join(QStringLiteral(", "))));
    // Headers and file are set before the selector opens, because the process methods check the
    // chosen column against them.
    m_viewModel->setCsvHeaders(headers, CsvFileNotice::of(file));
    m_viewModel->setPendingFileURL(fileURL);
    m_viewModel->setShowColumnSelectorPopup(true);
}

// Drops the file and its headers together. Afterwards both process methods stop at their first
// check until a file is picked again.
void InvestorTableImports::clearPendingImport()
{
    if (!m_viewModel)
        return;
    m_viewModel->setPendingFileURL(std::nullopt);
    m_viewModel->setCsvHeaders({}, {});
}

// Queues the people of one link column for research. It collects those to leave out, reads the
// file, waits for the founder's queue to be loaded, appends, lets the sync sort out people already
// researched, and finally reports and starts the queue.
QCoro::Task<> InvestorTableImports::processCSVWithSelectedColumn(qsizetype columnIndex)
{
    QPointer<InvestorTableImports> self(this);
    if (!m_viewModel->pendingFileURL()) {
        printConsoleLine(QStringLiteral("No pending file URL found."));
        co_return;
    }
    // With four headers the columns 0 to 3 are accepted.
    if (columnIndex < 0 || columnIndex >= m_viewModel->csvHeaders().size()) {
        printConsoleLine(QStringLiteral("Invalid column index selected: %1").arg(columnIndex));
        co_return;
    }
    if (!mayStartImport())
        co_return;
    const auto importEnds = holdFlag(this, &InvestorTableImports::setImporting);
    // Copied because clearPendingImport empties the pending URL further down.
    const QUrl fileURL = *m_viewModel->pendingFileURL();
    // Remembers whose queue the file was chosen for; the waits below are long enough for the
    // account to change.
    const std::optional<QUuid> importFor = m_store.user();
    Q_EMIT importReported(CsvImportReport::readingSentence(fileURL));
    // People stored with the founder's own messages are on the shortlist already: not researched,
    // and not to be queued for research over their messages.
    BackendResult<QSet<QString>> storedWithMessages = co_await ShortlistedPeople::keys(ShortlistedPeople::Rows::StoredWithMessages);
    if (!self || !m_viewModel)
        co_return;
    // A failed read does not end the import: it goes on with an empty set. The import that skips
    // research stops at this point instead.
    if (!storedWithMessages.ok())
        printConsoleLine(QStringLiteral("⚠️ CSV IMPORT: could not read the rows stored with your messages: ") + storedWithMessages.error().description());
    QSet<QString> onShortlist = storedWithMessages.ok() ? std::move(storedWithMessages).value() : QSet<QString>();
    CsvColumnLinks links = co_await CsvColumnLinks::readInBackground(fileURL, columnIndex, std::move(onShortlist));
    if (!self || !m_viewModel)
        co_return;
    // Done before the failure check, so a file that could not be read is no longer pending either.
    clearPendingImport();
    if (!links.failure.isEmpty()) {
        printConsoleLine(QStringLiteral("Failed to process CSV file: ") + links.failure);
        Q_EMIT importReported(links.failure);
        co_return;
    }
    // The people are added to the queue as stored, not to one still being read, and only to the
    // queue of the founder who chose the file.
    if (m_store.isLoading())
        Q_EMIT importReported(ResearchQueueStore::loadingSentence);
    const bool sameQueue = co_await ResearchQueueStore::untilLoadedFor(&m_store, importFor);
    if (!self || !m_viewModel)
        co_return;
    if (!sameQueue) {
        printConsoleLine(QStringLiteral("CSV IMPORT: the account changed while the file was read; nothing was added"));
        Q_EMIT importReported(ResearchQueueStore::accountChangedSentence);
        co_return;
    }
    // append() returns the entries it really took. If it takes 7 of 10, added becomes 7 and the
    // other 3 are counted as already there.
    QList<InvestorData> added = m_store.append(links.entries, std::move(links.index));
    links.report.added = added.size();
    links.report.alreadyThere += links.entries.size() - links.report.added;
    // The queue's sync takes those researched already out again: they count as researched.
    if (!added.isEmpty()) {
        co_await m_queue->syncQueueWithDatabase();
        if (!self || !m_viewModel)
            co_return;
        links.report.countResearched(m_store.countNoLongerQueued(added));
    }
    // The sentence and the flag are taken out now because the next lines move the links and the
    // added people away.
    const QString summary = links.report.sentence();
    const bool addedAnyone = links.report.added > 0;
    releaseInBackground(std::move(links));
    releaseInBackground(std::move(added));
    printConsoleLine(QStringLiteral("📊 CSV IMPORT: ") + summary);
    Q_EMIT importReported(summary);
    // The import is over once its people are in the queue. Clearing the flag here lets another
    // file be picked while the queue is still being started.
    setImporting(false);
    if (!addedAnyone)
        co_return;
    co_await m_queue->updateQueueAndStartIfNeeded();
    if (self)
        Q_EMIT processingQueuePopupRequested(summary);
}

// Returns how many entries the queue took, which can be fewer than were given.
qsizetype InvestorTableImports::addInvestorsToQueue(const QList<InvestorData> &entries)
{
    const qsizetype added = m_store.append(entries).size();
    printConsoleLine(QStringLiteral("Added %1 to processing queue").arg(CountText::of(added, QStringLiteral("new investor"), QStringLiteral("new investors"))));
    return added;
}

// Needs no file and does not touch the importing flag. The popup is asked for with an empty
// summary, even if none of the entries was new.
QCoro::Task<> InvestorTableImports::handleManualInvestorsAdded(QList<InvestorData> entries)
{
    QPointer<InvestorTableImports> self(this);
    addInvestorsToQueue(entries);
    co_await m_queue->updateQueueAndStartIfNeeded();
    if (self)
        Q_EMIT processingQueuePopupRequested({});
}

// Stores the people of the file as finished shortlist rows, with the founder's messages and
// without research. It needs a signed-in user and a readable shortlist, and reloads the shortlist
// at the end so that the new rows appear.
QCoro::Task<> InvestorTableImports::processCSVWithSkipResearch(SkipResearchColumns columns)
{
    QPointer<InvestorTableImports> self(this);
    if (!m_viewModel->pendingFileURL()) {
        printConsoleLine(QStringLiteral("❌ No pending file URL found."));
        co_return;
    }
    // Testing the lowest and highest chosen index covers the columns between them as well.
    if (columns.lowest() < 0 || columns.highest() >= m_viewModel->csvHeaders().size()) {
        printConsoleLine(QStringLiteral("❌ Invalid column index selected: max index %1, headers count: %2")
                             .arg(columns.highest())
                             .arg(m_viewModel->csvHeaders().size()));
        co_return;
    }
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("❌ User not authenticated"));
        Q_EMIT importReported(InvestorTableViewModel::notAuthenticatedError());
        co_return;
    }
    if (!mayStartImport())
        co_return;
    const auto importEnds = holdFlag(this, &InvestorTableImports::setImporting);
    const QUrl fileURL = *m_viewModel->pendingFileURL();
    Q_EMIT importReported(CsvImportReport::readingSentence(fileURL));
    BackendResult<QSet<QString>> shortlisted = co_await ShortlistedPeople::keys(ShortlistedPeople::Rows::All);
    if (!self || !m_viewModel)
        co_return;
    // Without the list of people already there, the file's rows could not be compared with it, so
    // nothing is stored and the file has to be picked again.
    if (!shortlisted.ok()) {
        Q_EMIT importReported(FailureWords::say(
            {.failed = QStringLiteral("Your shortlist couldn’t be read, so nothing was added"), .retry = QStringLiteral("import the file again")},
            Failure::fromBackend(shortlisted.error())));
        clearPendingImport();
        co_return;
    }
    // The user id is passed in because each row is prepared for insertion as this founder's.
    SkipResearchRows rows = co_await SkipResearchRows::readInBackground(fileURL, columns, user->id.toLower(), std::move(shortlisted).value());
    if (!self || !m_viewModel) {
        releaseInBackground(std::move(rows));
        co_return;
    }
    if (!rows.failure.isEmpty()) {
        printConsoleLine(QStringLiteral("❌ Failed to process CSV file: ") + rows.failure);
        Q_EMIT importReported(rows.failure);
        clearPendingImport();
        co_return;
    }
    // The call works on rows by reference and fills in its report, so rows must stay in place
    // until it returns. It also returns normally after the server stopped answering, and the
    // summary then tells what was stored and what was not.
    co_await insertProfiles(rows);
    if (!self)
        co_return;
    const QString summary = rows.report.sentence();
    // The error count joins rows the server did not store with rows that were skipped.
    printConsoleLine(QStringLiteral("📊 Skip research processing completed: %1 successful, %2 errors")
                         .arg(rows.report.added)
                         .arg(rows.report.failed + rows.report.skippedRows()));
    printConsoleLine(QStringLiteral("📊 CSV IMPORT: ") + summary);
    releaseInBackground(std::move(rows));
    Q_EMIT importReported(summary);
    clearPendingImport();
    // The flag is cleared before the reload, so a slow reload does not hold up the next import.
    setImporting(false);
    if (m_viewModel)
        co_await m_viewModel->loadInvestors();
}

void InvestorTableImports::reportStoringProgress(qsizetype done, qsizetype total)
{
    Q_EMIT importReported(QStringLiteral("Storing %1 of %2 people with your messages…").arg(done).arg(total));
}

// Sends the prepared rows step by step and counts each outcome in the report. It ends when no step
// is left, when the server stops, or when this object is gone.
QCoro::Task<> InvestorTableImports::insertProfiles(SkipResearchRows &rows)
{
    // Links and inserts run in parallel, so a step's position also finds its links: a step with
    // first 40 and count 20 covers links[40] to links[59].
    const QStringList &links = rows.links;
    CsvImportReport &report = rows.report;
    const qsizetype total = rows.inserts.size();
    QPointer<InvestorTableImports> self(this);
    BulkInsert insert(*SessionServices::currentSession().supabase(), QStringLiteral("linkedin_profiles"), rows.inserts);
    qsizetype done = 0;
    while (true) {
        // Reported before each step, so the count begins at 0 and shows what the finished steps
        // covered, refused rows included.
        reportStoringProgress(done, total);
        const std::optional<BulkInsert::Step> step = co_await insert.next();
        if (!self || !step)
            co_return;
        switch (step->outcome) {
        case BulkInsert::Step::Outcome::Stored:
            report.added += step->count;
            printConsoleLine(QStringLiteral("✅ Stored %1, from %2 to %3")
                                 .arg(CountText::of(step->count, QStringLiteral("profile"), QStringLiteral("profiles")), links[step->first],
                                      links[step->first + step->count - 1]));
            break;
        case BulkInsert::Step::Outcome::Refused:
            // A refusal is counted as a single row, the one at the step's first position, and the
            // loop carries on with the next step.
            countRefusedRow(report, links[step->first], step->error);
            break;
        case BulkInsert::Step::Outcome::Stopped:
            // Unreachable or failing, the server is asked no more: what it did not store is
            // counted, and the same file imported again adds exactly those people.
            report.failed += step->count;
            printConsoleLine(QStringLiteral("❌ Storing stopped after %1 of %2 people: %3").arg(done).arg(total).arg(step->error.description()));
            co_return;
        }
        done += step->count;
    }
}

// Sorts one refused row into the report: a person who is stored already counts as on the
// shortlist, anything else as failed. Neither ends the import.
void InvestorTableImports::countRefusedRow(CsvImportReport &report, const QString &link, const BackendError &error)
{
    if (error.code == uniqueViolationCode) {
        // Stored meanwhile (another device, another import, or a request whose answer was lost):
        // the server keeps one row per person.
        ++report.onShortlist;
        printConsoleLine(QStringLiteral("ℹ️ A row for %1 is on the shortlist already").arg(link));
    } else {
        ++report.failed;
        printConsoleLine(QStringLiteral("❌ Failed to insert profile for %1: %2").arg(link, error.description()));
    }
}
