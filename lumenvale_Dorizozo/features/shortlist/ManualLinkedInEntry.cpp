#include "features/shortlist/ManualLinkedInEntry.h"

#include "services/research/LinkedInProfileLink.h"

QString ManualLinkedInEntry::addUrl(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return emptyLinkMessage;
    LinkedInProfileLink::Refusal refusal = LinkedInProfileLink::Refusal::NotALinkedInLink;
    const std::optional<LinkedInProfileLink> profile = LinkedInProfileLink::parse(typed, &refusal);
    if (!profile)
        return refusal == LinkedInProfileLink::Refusal::SalesNavigator ? LinkedInProfileLink::salesNavigatorSentence : invalidLinkMessage;
    for (const QString &added : std::as_const(m_addedUrls)) {
        if (LinkedInProfileLink::keyOf(added) == profile->key())
            return repeatedLinkMessage;
    }
    m_addedUrls.append(profile->link());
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
