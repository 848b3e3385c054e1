// dz_trigram_run(index, length): an FTS5 function that tells whether a row holds a needle of
// `length` characters asked as a few of its trigrams. The query ANDs the trigrams at characters
// 0, 3, 6, ... and the last one at length - 3, one single-token phrase each in that order; the
// row holds the needle exactly when, in one column, each of them stands at its distance from an
// occurrence of the first. Far fewer position lists are read than for the phrase of every trigram.
#pragma once

#include <QString>

struct sqlite3;

namespace TrigramRun {

// The trigrams of a needle of three characters or more at those characters, each a quoted
// single-token phrase, ANDed.
QString expression(const QString &needle);
// Makes the function known to the connection; false when its SQLite has no FTS5.
bool registerOn(sqlite3 *db);

} // namespace TrigramRun
