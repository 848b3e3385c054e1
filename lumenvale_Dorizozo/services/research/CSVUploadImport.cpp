// The CSV import of CSVUploadViewModel: the header intake, then the profile links of the column
// the user chose, appended to the queue once per person, and the line that says what it did.
#include "services/research/CSVUploadViewModel.h"

#include "platform/BackgroundRelease.h"
#include "platform/FlagHold.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/AnalyticsService.h"
#include "services/research/CsvColumnLinks.h"
#include "services/research/CsvLinkFile.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ShortlistedPeople.h"

#include <QSet>

// Only local files are counted, so a web link dropped along with one file does not get in the way:
// two URLs of which one is local go on to loadCSVHeaders, while two local files are refused.
void CSVUploadViewModel::handleDroppedFiles(const QList<QUrl> &urls)
{
    QList<QUrl> localFiles;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            localFiles.append(url);
    if (localFiles.isEmpty()) {
        reportImportFailure(QStringLiteral("drop without a local file"), QStringLiteral("Only a CSV file on this computer can be imported."),
                            QStringLiteral("Dropped items held no local file"));
        return;
    }
    if (localFiles.size() > 1) {
        reportImportFailure(QStringLiteral("several files dropped"), QStringLiteral("Please drop one CSV file at a time."),
                            QStringLiteral("Dropped %1 files; one is imported at a time").arg(localFiles.size()));
        return;
    }
    // The task is not awaited. It runs on its own from here and reports its own failures, so the
    // drop handler has no result to look at.
    loadCSVHeaders(localFiles.first());
}

// One failure is told three times in different words: a short cause for analytics, a sentence for
// the screen and a line for the log. Failures of the file reading pass the same text for the first
// two.
void CSVUploadViewModel::reportImportFailure(const QString &analyticsError, const QString &shownMessage, const QString &logLine)
{
    AnalyticsService::shared().logEvent(QStringLiteral("csv_import_error"), {{QStringLiteral("error"), analyticsError}});
    presentError(shownMessage);
    m_logger.error(logLine);
}

// The first half of an import: it reads the header only and leaves the names, the file and its
// code page behind for processCSVWithSelectedColumn. The URL is taken by value because the
// coroutine still uses it after the caller has returned.
QCoro::Task<> CSVUploadViewModel::loadCSVHeaders(QUrl fileURL)
{
    // Checked before the hold is taken and with no wait in between, so a second file cannot slip
    // in, and a refused call never holds a flag that belongs to the import in progress.
    if (m_isImporting) {
        m_logger.info(QStringLiteral("Another file is being read; %1 is left alone").arg(fileURL.fileName()));
        co_return;
    }
    // The view model can be deleted during any co_await below. The pointer is then null, and no
    // member may be touched before it has been checked again.
    QPointer<CSVUploadViewModel> self(this);
    const auto importEnds = holdFlag(this, &CSVUploadViewModel::setImporting);
    co_await AuthService::shared().checkSession();
    if (!self)
        co_return;

    // Read after the session check, not before it. A missing profile is treated like an unfinished
    // onboarding: both open the onboarding and leave the file unread.
    const std::optional<Profile> profile = AuthService::shared().currentProfile();
    if (!profile || !profile->onboardingCompleted) {
        presentError(QStringLiteral("Please complete the onboarding process before uploading files."));
        setShowOnboarding(true);
        co_return;
    }

    setImportSummary(CsvImportReport::readingSentence(fileURL));
    const CsvLinkFile::Contents file = co_await CsvLinkFile::readHeaderInBackground(fileURL);
    if (!self)
        co_return;
    // The reading sentence goes before the result is looked at, so it does not stay on the screen
    // beside an error.
    setImportSummary({});
    if (!file.table) {
        reportImportFailure(file.failure, file.failure, QStringLiteral("Error reading or parsing CSV header: %1").arg(file.failure));
        co_return;
    }

    const QStringList headers = file.table->header.cells;
    m_csvFileNotice = CsvFileNotice::of(file);
    // Kept from the header reading and handed to the reading of the column, so that both work with
    // the same code page.
    m_csvCodePage = file.codePage ? file.codePage->codePage : QString();
    setImportState(headers, fileURL, true);
    QStringList quoted;
    // The quotes show where a name begins and ends: the headers Name and "Link, Firm" would
    // otherwise read as three names in the log.
    for (const QString &name : headers)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    m_logger.info(QStringLiteral("Parsed headers: [%1] on row %2. Ready for column selection.")
                      .arg(quoted.join(QStringLiteral(", ")))
                      .arg(file.table->header.row));
}

// The second half of an import. The order matters: shortlist, column, loaded queue, append, check
// against the backend, and only then the summary, whose numbers depend on each step before it.
QCoro::Task<> CSVUploadViewModel::processCSVWithSelectedColumn(qint64 columnIndex)
{
    if (m_pendingFileURL.isEmpty()) {
        m_logger.error(QStringLiteral("No pending file URL found."));
        presentError(FailureWords::say({.failed = QStringLiteral("Internal error: Could not find the file to process."),
                                        .retry = QStringLiteral("import the file again")},
                                       Failure::because(Failure::Cause::Internal, QStringLiteral("No pending file URL found."))));
        co_return;
    }
    // The index counts from 0 in the stored headers: with three headers 0 to 2 pass, while -1 and
    // 3 are refused before the list is read with them.
    if (columnIndex < 0 || columnIndex >= m_csvHeaders.size()) {
        m_logger.error(QStringLiteral("Invalid column index selected: %1").arg(columnIndex));
        presentError(FailureWords::say({.failed = QStringLiteral("Internal error: Invalid column selected."),
                                        .retry = QStringLiteral("import the file again and choose its column of links")},
                                       Failure::because(Failure::Cause::Internal, QStringLiteral("Invalid column index %1").arg(columnIndex))));
        co_return;
    }

    // The pending file and its headers stay as they are, so the column can be chosen again once
    // the other reading has ended.
    if (m_isImporting) {
        m_logger.info(QStringLiteral("Another file is being read; the column choice waits"));
        co_return;
    }
    QPointer<CSVUploadViewModel> self(this);
    const auto importEnds = holdFlag(this, &CSVUploadViewModel::setImporting);
    // These copies are taken before the first wait. The import state is emptied before the
    // analytics event at the end, which still needs the header's name.
    const QString chosenHeader = m_csvHeaders[columnIndex];
    const QUrl fileURL = m_pendingFileURL;
    const QString codePage = m_csvCodePage;
    // The account at the moment of the choice. It is compared with the store's account after the
    // reading, which can take long enough for somebody else to sign in.
    const std::optional<QUuid> importFor = m_store->user();
    setImportSummary(CsvImportReport::readingSentence(fileURL));
    // People the founder stored on the shortlist with their own messages are not researched over them.
    BackendResult<QSet<QString>> storedWithMessages = co_await ShortlistedPeople::keys(ShortlistedPeople::Rows::StoredWithMessages);
    if (!self)
        co_return;
    if (!storedWithMessages.ok())
        m_logger.error(QStringLiteral("Could not read the rows stored with the founder's messages: %1").arg(storedWithMessages.error().description()));
    // An unreadable shortlist does not stop the import: it goes on with an empty set, and then no
    // link is held back for being stored with messages.
    QSet<QString> onShortlist = storedWithMessages.ok() ? std::move(storedWithMessages).value() : QSet<QString>();
    CsvColumnLinks links = co_await CsvColumnLinks::readInBackground(fileURL, codePage, columnIndex, std::move(onShortlist));
    if (!self)
        co_return;
    setImportSummary({});
    if (!links.failure.isEmpty()) {
        // The reading's sentence says what failed itself.
        reportImportFailure(links.failure, links.failure, QStringLiteral("Failed to process CSV file: %1").arg(links.failure));
        setImportState({}, {}, false);
        co_return;
    }

    // Counted before alreadyThere grows below, or the entries the queue refuses would count twice.
    // With 80 entries, 15 already there and 5 skipped the file had 100 rows.
    const qsizetype rowCount = links.entries.size() + links.report.alreadyThere + links.report.skippedRows();
    m_logger.info(QStringLiteral("Found %1 non-empty data rows to process").arg(rowCount));
    m_logger.info(QStringLiteral("Successfully parsed %1 investors.").arg(links.entries.size()));
    // The people are added to the queue as stored, not to one still being read, and only to the
    // queue of the founder who chose the file.
    if (isQueueLoading())
        setImportSummary(ResearchQueueStore::loadingSentence);
    const bool sameQueue = co_await ResearchQueueStore::untilLoadedFor(m_store, importFor);
    if (!self)
        co_return;
    if (!sameQueue) {
        m_logger.info(QStringLiteral("CSV import: the account changed while the file was read; nothing was added"));
        setImportState({}, {}, false);
        setImportSummary(ResearchQueueStore::accountChangedSentence);
        co_return;
    }
    setImportSummary({});
    QList<InvestorData> added = appendImportedLinks(links);
    links.report.added = added.size();
    // Entries the store did not take were in the queue already. If 70 of 80 entries were added, 10
    // more join the 15 found while reading, which makes 25.
    links.report.alreadyThere += links.entries.size() - added.size();
    setImportState({}, {}, false);
    // The check against the researched profiles takes those researched already out of the queue
    // again: the report counts them as researched, not as added.
    m_logger.info(QStringLiteral("Starting Supabase check for existing profiles after CSV processing"));
    co_await checkExistingProfilesInBackend();
    if (!self)
        co_return;
    // The check returns no result. What it took out shows only by comparing the queue with the
    // entries added before it, which is why that list is kept until here.
    links.report.countResearched(m_store->countNoLongerQueued(added));
    setImportSummary(links.report.sentence());
    m_logger.info(QStringLiteral("CSV import: %1").arg(m_importSummary));

    // unique_added_count is the number before the profile check, so it can be higher than the
    // number of added people in the summary.
    AnalyticsService::shared().logEvent(QStringLiteral("csv_import_success"),
                                        {{QStringLiteral("row_count"), rowCount},
                                         {QStringLiteral("selected_column_header"), chosenHeader},
                                         {QStringLiteral("parsed_count"), links.entries.size()},
                                         {QStringLiteral("unique_added_count"), added.size()}});
    releaseInBackground(std::move(links));
    releaseInBackground(std::move(added));
}

// The signal goes out only when the text changes. An empty text takes the sentence off the screen.
void CSVUploadViewModel::setImportSummary(const QString &summary)
{
    if (m_importSummary == summary)
        return;
    m_importSummary = summary;
    Q_EMIT importSummaryChanged();
}

// Also handed to holdFlag as a member pointer by both import steps, so its signature has to fit
// that use.
void CSVUploadViewModel::setImporting(bool importing)
{
    if (m_isImporting == importing)
        return;
    m_isImporting = importing;
    Q_EMIT importStateChanged();
}

void CSVUploadViewModel::dismissImportSummary()
{
    setImportSummary({});
}

// The index is moved out of links, so it must not be used afterwards. The entries and listRows
// stay, and belong together by position: listRows[n] is the row of entries[n].
QList<InvestorData> CSVUploadViewModel::appendImportedLinks(CsvColumnLinks &links)
{
    // The store adds each person once: one already queued is skipped.
    const QList<InvestorData> added = m_store->append(links.entries, std::move(links.index));
    m_logger.info(QStringLiteral("Adding %1 new unique investors (filtered from %2 parsed)").arg(added.size()).arg(links.entries.size()));
    if (!added.isEmpty()) {
        // One line for the whole list: a line per link would hold the window up on a long file.
        m_logger.info(QStringLiteral("Creating initial combined profiles for %1 URLs, from %2").arg(added.size()).arg(added.first().linkedinLink));
        m_store->updateCombinedProfiles([&links, &added](QList<CombinedProfileData> &rows) {
            // Every entry added, as on a first import: the rows are shared or appended whole.
            if (added.size() == links.entries.size()) {
                if (rows.isEmpty())
                    rows = links.listRows;
                else
                    rows.append(links.listRows);
                return;
            }
            // Some entries were queued already, so only the rows of the added ones follow. If the
            // second of three was skipped, listRows[0] and listRows[2] are appended, in file
            // order. The ids tell which were added.
            QSet<QUuid> addedIds;
            addedIds.reserve(added.size());
            for (const InvestorData &entry : added)
                addedIds.insert(entry.id);
            rows.reserve(rows.size() + addedIds.size());
            for (qsizetype at = 0; at < links.entries.size(); ++at) {
                if (addedIds.contains(links.entries[at].id))
                    rows.append(links.listRows[at]);
            }
        });
    }
    m_logger.info(QStringLiteral("Successfully added %1 new investor records").arg(added.size()));
    return added;
}
