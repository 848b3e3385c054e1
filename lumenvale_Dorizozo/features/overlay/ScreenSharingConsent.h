// The user's one-time agreement that pictures of the screen may go to the AI service, kept in
// the user defaults. Nothing captures the screen for the assistant without it.
#pragma once

#include <QString>

class ScreenSharingConsent
{
public:
    static bool isGranted();
    static void setGranted(bool granted);

    // The host of the AI service's address, which receives the pictures.
    static QString serviceHost(const QString &serviceUrl);
    // The question put to the user before the first capture.
    static QString question(const QString &serviceUrl);
    // The answer to a question asked while sharing is off.
    static QString declinedAnswer();
};
