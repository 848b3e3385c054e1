#include "features/shortlist/SkipResearchRows.h"

#include "platform/WorkerResult.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInProfileLink.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <initializer_list>

namespace {

SkipResearchRows readSkipResearchRows(const QUrl &fileURL, const SkipResearchRows::Columns &columns, const QString &userId)
{
    return SkipResearchRows::fromContents(CsvLinkFile::read(fileURL), columns, userId);
}

void skipRow(SkipResearchRows &made, const QString &line)
{
    printConsoleLine(line);
    ++made.skipped;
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

SkipResearchRows SkipResearchRows::fromContents(const CsvLinkFile::Contents &contents, const Columns &columns, const QString &userId)
{
    SkipResearchRows made;
    if (!contents.table) {
        made.failure = contents.failure;
        return made;
    }
    const QList<CsvRecord> &rows = contents.table->rows;
    printConsoleLine(QStringLiteral("📊 Processing %1 rows with skip research").arg(rows.size()));
    made.skipped = contents.table->unclosedQuoteRows.size();
    for (const qsizetype row : contents.table->unclosedQuoteRows)
        printConsoleLine(QStringLiteral("⚠️ Row %1 has a quote that never closes, skipping").arg(row));
    made.inserts.reserve(rows.size());
    made.links.reserve(rows.size());
    for (const CsvRecord &row : rows) {
        if (columns.highest() >= row.cells.size()) {
            skipRow(made, QStringLiteral("⚠️ Row %1 missing required columns - has %2 columns, needs indices up to %3, skipping")
                              .arg(row.row)
                              .arg(row.cells.size())
                              .arg(columns.highest()));
            continue;
        }
        const std::optional<LinkedInProfileLink> profile = LinkedInProfileLink::parse(row.cells[columns.linkedIn]);
        if (!profile) {
            skipRow(made, QStringLiteral("⚠️ Row %1 has invalid LinkedIn URL: %2, skipping").arg(row.row).arg(row.cells[columns.linkedIn]));
            continue;
        }
        const QString &name = row.cells[columns.name];
        const QString &connection = row.cells[columns.connectionMessage];
        const QString &cold = row.cells[columns.coldMessage];
        if (name.isEmpty() || connection.isEmpty() || cold.isEmpty()) {
            skipRow(made, QStringLiteral("⚠️ Row %1 has empty required fields, skipping").arg(row.row));
            continue;
        }
        made.inserts.append(profileInsert(userId, profile->link(), name, connection, cold));
        made.links.append(profile->link());
    }
    return made;
}

QCoro::Task<SkipResearchRows> SkipResearchRows::readInBackground(QUrl fileURL, Columns columns, QString userId)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&readSkipResearchRows, fileURL, columns, userId));
}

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
        {QStringLiteral("reason"), researchDoneByUser},
        {QStringLiteral("short_reason"), researchDoneByUser},
        {QStringLiteral("outreach_status"), QStringLiteral("not contacted")},
        {QStringLiteral("archived"), false},
        {QStringLiteral("final_similarity_score"), 0.99},
    };
}
