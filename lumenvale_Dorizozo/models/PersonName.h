// How every table and card names a person when a part is missing: the name held; without one,
// the words of the profile link's "/in/" part with capitals ("…/in/ada-quill" -> "Ada Quill");
// without that either, one fallback, "Unknown Investor".
#pragma once

#include <QString>

namespace PersonName {

inline const QString unknown = QStringLiteral("Unknown Investor");

// The words of the part after "/in/" up to the next "/", "?" or "#", with capitals; empty when
// the link has none.
QString fromLink(const QString &link);
// The trimmed name; a blank one, "N/A" or "-" stands for none.
QString shown(const QString &name, const QString &link);

} // namespace PersonName
