// The CSV import of CSVUploadViewModel: the header intake, then the links of the column the
// user chose, appended to the queue once each.
#include "services/research/CSVUploadViewModel.h"

#include "services/auth/AuthService.h"
#include "services/infra/AnalyticsService.h"
#include "services/research/CsvLinkFile.h"
#include "services/research/ResearchQueueStore.h"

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
    loadCSVHeaders(localFiles.first());
}

void CSVUploadViewModel::reportImportFailure(const QString &analyticsError, const QString &shownMessage, const QString &logLine)
{
    AnalyticsService::shared().logEvent(QStringLiteral("csv_import_error"), {{QStringLiteral("error"), analyticsError}});
    presentError(shownMessage);
    m_logger.error(logLine);
}

QCoro::Task<> CSVUploadViewModel::loadCSVHeaders(QUrl fileURL)
{
    QPointer<CSVUploadViewModel> self(this);
    co_await AuthService::shared().checkSession();
    if (!self)
        co_return;

    const std::optional<Profile> profile = AuthService::shared().currentProfile();
    if (!profile || !profile->onboardingCompleted) {
        presentError(QStringLiteral("Please complete the onboarding process before uploading files."));
        setShowOnboarding(true);
        co_return;
    }

    const CsvLinkFile::Text file = co_await CsvLinkFile::readInBackground(fileURL);
    if (!self)
        co_return;
    const std::optional<QString> header = file.text ? CsvLinkFile::headerLine(*file.text) : std::nullopt;
    if (!header) {
        const QString failure = file.text ? QStringLiteral("CSV file is empty or contains only empty lines") : file.failure;
        reportImportFailure(failure, failure, QStringLiteral("Error reading or parsing CSV header: %1").arg(failure));
        co_return;
    }

    const QStringList headers = CsvLinkFile::parseCSVLine(*header);
    setImportState(headers, fileURL, true);
    QStringList quoted;
    for (const QString &name : headers)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    m_logger.info(QStringLiteral("Parsed headers: [%1]. Ready for column selection.").arg(quoted.join(QStringLiteral(", "))));
}

QCoro::Task<> CSVUploadViewModel::processCSVWithSelectedColumn(qint64 columnIndex)
{
    if (m_pendingFileURL.isEmpty()) {
        m_logger.error(QStringLiteral("No pending file URL found."));
        presentError(QStringLiteral("Internal error: Could not find the file to process."));
        co_return;
    }
    if (columnIndex < 0 || columnIndex >= m_csvHeaders.size()) {
        m_logger.error(QStringLiteral("Invalid column index selected: %1").arg(columnIndex));
        presentError(QStringLiteral("Internal error: Invalid column selected."));
        co_return;
    }

    QPointer<CSVUploadViewModel> self(this);
    const QString chosenHeader = m_csvHeaders[columnIndex];
    const CsvLinkFile::Text file = co_await CsvLinkFile::readInBackground(m_pendingFileURL);
    if (!self)
        co_return;
    if (!file.text) {
        reportImportFailure(file.failure, QStringLiteral("Failed to process CSV file: ") + file.failure,
                            QStringLiteral("Failed to process CSV file: %1").arg(file.failure));
        setImportState({}, {}, false);
        co_return;
    }

    const CsvLinkFile::ColumnLinks links = CsvLinkFile::linksInColumn(*file.text, columnIndex);
    m_logger.info(QStringLiteral("Found %1 non-empty data rows to process").arg(links.dataRowCount));
    m_logger.info(QStringLiteral("Successfully parsed %1 investors.").arg(links.entries.size()));
    if (links.rowErrors > 0)
        m_logger.error(QStringLiteral("Encountered %1 errors during parsing.").arg(links.rowErrors));

    const QList<InvestorData> added = appendImportedLinks(links.entries);

    AnalyticsService::shared().logEvent(QStringLiteral("csv_import_success"),
                                        {{QStringLiteral("row_count"), links.dataRowCount},
                                         {QStringLiteral("selected_column_header"), chosenHeader},
                                         {QStringLiteral("parsed_count"), links.entries.size()},
                                         {QStringLiteral("unique_added_count"), added.size()}});
    setImportState({}, {}, false);
    scheduleReconciliation(QStringLiteral("Starting Supabase check for existing profiles after CSV processing"));
}

QList<InvestorData> CSVUploadViewModel::appendImportedLinks(const QList<InvestorData> &parsed)
{
    // The store adds each link once: one already queued, or repeated in the file, is skipped.
    const QList<InvestorData> added = m_store->append(parsed);
    m_logger.info(QStringLiteral("Adding %1 new unique investors (filtered from %2 parsed)").arg(added.size()).arg(parsed.size()));
    if (!added.isEmpty()) {
        m_store->updateCombinedProfiles([this, &added](QList<CombinedProfileData> &rows) {
            for (const InvestorData &entry : added) {
                m_logger.info(QStringLiteral("Creating initial combined profile for URL: %1").arg(entry.linkedinLink));
                rows.append(CombinedProfileData::forEntry(entry));
            }
        });
    }
    m_logger.info(QStringLiteral("Successfully added %1 new investor records").arg(added.size()));
    return added;
}
