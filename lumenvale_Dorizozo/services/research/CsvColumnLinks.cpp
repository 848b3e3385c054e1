#include "services/research/CsvColumnLinks.h"

#include "platform/WorkerResult.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/research/LinkedInProfileLink.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

bool isPlainAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar character) { return character.unicode() < 0x80; });
}

void countRefusal(CsvImportReport &report, LinkedInProfileLink::Refusal refusal)
{
    switch (refusal) {
    case LinkedInProfileLink::Refusal::NotALinkedInLink:
        ++report.withoutProfileLink;
        return;
    case LinkedInProfileLink::Refusal::NotAProfile:
        ++report.notAProfile;
        return;
    case LinkedInProfileLink::Refusal::SalesNavigator:
        ++report.salesNavigator;
        return;
    }
}

CsvColumnLinks readColumnLinks(const QUrl &fileURL, qsizetype columnIndex)
{
    return CsvColumnLinks::fromContents(CsvLinkFile::read(fileURL), columnIndex);
}

} // namespace

CsvColumnLinks CsvColumnLinks::fromContents(const CsvLinkFile::Contents &contents, qsizetype columnIndex)
{
    CsvColumnLinks links;
    if (!contents.table) {
        links.failure = contents.failure;
        return links;
    }
    links.report.unclosedQuoteRows = contents.table->unclosedQuoteRows;
    links.index.reserve(contents.table->rows.size());
    for (const CsvRecord &row : contents.table->rows) {
        const QString cell = row.cells.value(columnIndex);
        if (contents.eightBit && !isPlainAscii(cell) && cell.contains(QLatin1String("linkedin"), Qt::CaseInsensitive)) {
            ++links.report.unsureCharacters;
            continue;
        }
        LinkedInProfileLink::Refusal refusal = LinkedInProfileLink::Refusal::NotALinkedInLink;
        const std::optional<LinkedInProfileLink> profile = LinkedInProfileLink::parse(cell, &refusal);
        if (!profile) {
            countRefusal(links.report, refusal);
            continue;
        }
        if (links.index.queuesPerson(profile->key())) {
            ++links.report.alreadyThere;
            continue;
        }
        links.index.add(profile->link(), {profile->key(), normalizeLinkedInURL(profile->link())});
        links.entries.append(InvestorData::pending(profile->link()));
        links.listRows.append(CombinedProfileData::forEntry(links.entries.last()));
    }
    return links;
}

QCoro::Task<CsvColumnLinks> CsvColumnLinks::readInBackground(QUrl fileURL, qsizetype columnIndex)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&readColumnLinks, fileURL, columnIndex));
}
