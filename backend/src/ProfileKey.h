// The person a LinkedIn profile link names, as the servers tell one shortlist row from another:
// "linkedin.com/in/<name>" (the name percent-decoded and lower-cased) for the profile forms the
// app accepts (any linkedin.com host, "/in/", the mobile "/mwlite/in/" and the legacy "/pub/"
// forms, with or without scheme, query, fragment, sub-page or a note after the link), else the
// link lower-cased without its scheme, "www.", query, fragment and trailing "/". SQLite knows it
// as dz_profile_key; backend/postgres/schema.sql holds the same rule as
// public.linkedin_profile_key.
#pragma once

#include <QString>

struct sqlite3;

namespace ProfileKey {

QString of(const QString &link);
// Makes dz_profile_key(link) known to the connection.
void registerOn(sqlite3 *db);

} // namespace ProfileKey
