// Title case the simple way the screens write labels: each blank-separated word with its first
// letter upper case and the rest lower case ("to be contacted" -> "To Be Contacted").
#pragma once

#include <QString>

namespace WordCase {

QString capitalized(const QString &text);

} // namespace WordCase
