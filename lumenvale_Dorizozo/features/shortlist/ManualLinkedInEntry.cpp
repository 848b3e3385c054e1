#include "features/shortlist/ManualLinkedInEntry.h"

#include "services/research/CsvLinkFile.h"
#include "services/research/LinkedInLinkNormalizers.h"

QString ManualLinkedInEntry::addUrl(const QString &typed)
{
    const QString link = typed.trimmed();
    if (link.isEmpty())
        return emptyLinkMessage;
    if (!CsvLinkFile::isProfileLink(link))
        return invalidLinkMessage;
    const QString normalized = normalizeLinkedInURL(link);
    for (const QString &added : std::as_const(m_addedUrls)) {
        if (normalizeLinkedInURL(added) == normalized)
            return repeatedLinkMessage;
    }
    m_addedUrls.append(link);
    return {};
}

void ManualLinkedInEntry::removeUrl(qsizetype index)
{
    if (index >= 0 && index < m_addedUrls.size())
        m_addedUrls.removeAt(index);
}

QList<InvestorData> ManualLinkedInEntry::records() const
{
    QList<InvestorData> records;
    for (const QString &link : m_addedUrls)
        records.append(InvestorData::pending(link));
    return records;
}
