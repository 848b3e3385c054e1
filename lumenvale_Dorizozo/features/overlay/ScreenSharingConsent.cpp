/*
 * Stores the consent as a single flag in the user defaults and builds the texts shown around it.
 * Withdrawing it removes the key instead of storing false, so a refusal and a question never asked
 * look the same to isGranted().
 */
#include "features/overlay/ScreenSharingConsent.h"

#include "platform/Defaults.h"

#include <QUrl>

namespace {

const QString screenSharingConsentKey = QStringLiteral("OverlayScreenSharingConsent");

} // namespace

bool ScreenSharingConsent::isGranted()
{
    return Defaults::standard().flag(screenSharingConsentKey);
}

void ScreenSharingConsent::setGranted(bool granted)
{
    if (granted)
        Defaults::standard().setFlag(screenSharingConsentKey, true);
    else
        Defaults::standard().remove(screenSharingConsentKey);
}

QString ScreenSharingConsent::serviceHost(const QString &serviceUrl)
{
    // QUrl finds no host in text without a scheme, such as "localhost/v1"; the whole text is then
    // used, so the question still names a receiver.
    const QString host = QUrl(serviceUrl).host();
    return host.isEmpty() ? serviceUrl : host;
}

QString ScreenSharingConsent::question(const QString &serviceUrl)
{
    return QStringLiteral("To answer questions about your screen, the assistant sends a picture of your whole screen "
                          "to %1 with each question. Allow screen sharing?")
        .arg(serviceHost(serviceUrl));
}

QString ScreenSharingConsent::declinedAnswer()
{
    return QStringLiteral("Screen sharing is off: the assistant needs a picture of your screen to answer.");
}
