// How the screens write a count: its digits grouped by "," in threes ("2,000"), and with its
// noun, singular for exactly one ("1 investor", "2,000 investors").
#pragma once

#include <QString>

namespace CountText {

QString grouped(qint64 count);
QString of(qint64 count, const QString &one, const QString &many);

} // namespace CountText
