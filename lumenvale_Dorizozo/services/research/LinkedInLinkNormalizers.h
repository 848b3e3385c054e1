// The two comparison forms of a LinkedIn link: the research queue's (lower case, schemes gone,
// one trailing "/" dropped) and the reconciliation's stricter one (also trims, drops "www.",
// queries, fragments and every trailing "/", and turns a bare username into a profile path).
#pragma once

#include <QString>

// Lower-cases, removes every "https://" and "http://", keeps the text from the first
// "linkedin.com/in/" unless it already starts there (with or without "www."), drops one trailing "/".
QString normalizeLinkedInURL(const QString &link);

// The key by which queued links are matched to researched profile rows.
QString normalizeLinkedInURLForMatching(const QString &link);
