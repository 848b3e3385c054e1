// The app's own account session for the benchmarks that load through it: a fresh founder signed
// up on the embedded backend the session starts in the program's throw-away data folder.
#pragma once

#include <QJsonArray>
#include <QString>

namespace AppAccount {

// Signs the founder up and in; returns the user's id as the backend spells it.
QString signUp(const QString &email);
void insert(const QString &table, const QJsonArray &rows);

} // namespace AppAccount
