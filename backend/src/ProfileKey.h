// The person a LinkedIn profile link names, as the servers tell one shortlist row from another:
// "linkedin.com/in/<name>" (the name percent-decoded and lower-cased) for the profile forms the
// app accepts (any linkedin.com host, "/in/", the mobile "/mwlite/in/" and the legacy "/pub/"
// forms, with or without scheme, query, fragment, sub-page or a note after the link), else the
// link lower-cased without its scheme, "www.", query, fragment and trailing "/"; in Unicode NFC
// either way, so a letter written composed or decomposed is one person. The server keeps
// it in the table's person key column; backend/postgres/schema.sql holds the same rule as
// public.linkedin_profile_key.
#pragma once

#include <QString>
#include <QVariant>

namespace ProfileKey {

QString of(const QString &link);
// The person key column's value for a link value: null for a null link and for one that names
// no one (an empty key), so that two rows without a link are two people.
QVariant storedOf(const QVariant &link);

} // namespace ProfileKey
