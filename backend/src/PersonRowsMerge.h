// Merges an owner's rows that name one person (ProfileKey of the table's person link column)
// among the rows not archived, as an older file may hold them: the row with the most data is
// kept (the oldest on a tie) with its empty cells filled from the others, best first, and the
// others leave the table for the merged-rows table, each as JSON beside the id of the row kept.
#pragma once

#include <QString>

class SqliteDatabase;
struct TableInfo;

namespace PersonRowsMerge {

// Runs inside the caller's transaction; the merged-rows table must exist.
bool merge(SqliteDatabase &db, const TableInfo &table, QString *error);

} // namespace PersonRowsMerge
