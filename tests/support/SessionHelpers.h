// Account helpers for the tests: fresh accounts on the embedded backend that the
// shared account session starts, and a signed-out state between tests.
#pragma once

#include <QString>

class SessionHelpers
{
public:
    static constexpr const char *password = "correct horse battery";

    // A new address each call, so tests never collide on the one shared backend.
    static QString uniqueEmail();
    // Registers and signs in a new account; false when the backend refused.
    static bool signUpFresh(const QString &email = uniqueEmail());
    static bool signIn(const QString &email, const QString &passwordText = QString::fromLatin1(password));
    // Gives the signed-in account the onboarding row of a founder who finished onboarding, and
    // the session its profile; false when the backend refused.
    static bool writeOnboardedProfile();
    // Ends the signed-in account's sessions on the server, as a sign-out on another device does:
    // the backend's logout with the account's own token, the app told nothing. False when refused.
    static bool endSessionOnServer();
    // Leaves the shared session signed out, whatever the test did.
    static void signOut();
    // The password-recovery link the embedded backend wrote last to its outbox; empty when none.
    static QString newestRecoveryLink();
};
