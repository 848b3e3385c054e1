// The app's own account session for the benchmarks that load through it: a fresh founder signed
// up on the embedded backend the session starts in the program's throw-away data folder.
#pragma once

#include <QJsonArray>
#include <QString>

#include "models/OnboardingProfile.h"

namespace AppAccount {

// Signs the founder up and in; returns the user's id as the backend spells it.
QString signUp(const QString &email);
void insert(const QString &table, const QJsonArray &rows);
// Signs the founder up with this onboarding row (its user and a finished onboarding filled in),
// loads the session's profile as a sign-in does (the onboarding found complete, so not shown)
// and the research queue of the account.
void signUpOnboarded(const QString &email, OnboardingProfile profile);

} // namespace AppAccount
