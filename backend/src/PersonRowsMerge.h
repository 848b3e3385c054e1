// Gives the rows of a person-keyed table that have no person key yet, or another than their
// link's (an older release's file or rule, a row another tool wrote), the key of their link, and first merges an owner's rows not archived
// that would then name one person. A merge keeps, column by column, what the founder did: the
// row furthest in its outreach is kept with its own outreach status columns, the furthest board
// column and a "contact" mark of any row are kept, and every other empty cell is filled from the
// others (the founder's messages and feedback from the row furthest in its outreach, researched
// text from the row with the most data). The others leave the table for the merged-rows table,
// each as JSON beside the id of the row kept.
#pragma once

#include <QString>

class SqliteDatabase;
struct TableInfo;

namespace PersonRowsMerge {

// Runs inside the caller's transaction; the merged-rows table must exist. Rows keyed rightly
// already are taken to be one person each unless the table's person index is missing.
bool keyAndMerge(SqliteDatabase &db, const TableInfo &table, QString *error);

} // namespace PersonRowsMerge
