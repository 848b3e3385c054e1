// The list the founder builds in "Add LinkedIn Links": typed profile links, each checked (a
// LinkedIn member profile by the rule of the imports, not already in the list), removable, and handed
// over as new research-queue entries.
#pragma once

#include "services/research/InvestorData.h"

#include <QList>
#include <QString>
#include <QStringList>

class ManualLinkedInEntry
{
public:
    static inline const QString emptyLinkMessage = QStringLiteral("Please enter a LinkedIn URL");
    static inline const QString invalidLinkMessage = QStringLiteral("Please enter a valid LinkedIn profile URL");
    static inline const QString repeatedLinkMessage = QStringLiteral("This LinkedIn profile has already been added");

    // Checks the typed text and appends the profile link it holds (LinkedInProfileLink: trimmed,
    // cut at the first space, mobile and legacy forms rewritten); the message to show, empty when
    // it was added.
    QString addUrl(const QString &typed);
    void removeUrl(qsizetype index);
    void clearAll() { m_addedUrls.clear(); }
    const QStringList &addedUrls() const { return m_addedUrls; }
    // One pending entry per added link, in the order added.
    QList<InvestorData> records() const;

private:
    QStringList m_addedUrls;
};
