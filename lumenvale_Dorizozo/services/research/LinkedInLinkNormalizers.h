// The comparison forms of a LinkedIn link: the research queue's (lower case, schemes gone,
// one trailing "/" dropped), the reconciliation's stricter one (also trims, drops "www.",
// queries, fragments and every trailing "/", and turns a bare username into a profile path)
// and the fund-raising workflow's canonical key. Both sides of a comparison use the same form.
#pragma once

#include <QString>

// Lower-cases, removes every "https://" and "http://", keeps the text from the first
// "linkedin.com/in/" unless it already starts there (with or without "www."), drops one trailing "/".
QString normalizeLinkedInURL(const QString &link);

// The key by which queued links are matched to researched profile rows.
QString normalizeLinkedInURLForMatching(const QString &link);

// The workflow's key: trimmed, lower-cased, a leading scheme and then a leading "www." dropped,
// cut to start at the LinkedIn domain when it occurs later, cut at the first "?" and the first
// "#", every trailing "/" dropped. A bare handle stays a bare handle.
QString canonicalLinkedInURL(const QString &link);
