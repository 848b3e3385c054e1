// A count in the short form of a headline: below a thousand as it is ("950"), then thousands
// and millions rounded to the nearest whole unit ("2K", "41K", "3M").
#pragma once

#include <QString>

namespace ShortCount {

QString text(qint64 count);

} // namespace ShortCount
