/*
 * Builds addresses from stored text and passes each through one final filter for scheme and host.
 */
#include "features/outreach/OutreachAddresses.h"

#include "models/Investor.h"
#include "models/InvestorPhoto.h"

namespace OutreachAddresses {

QUrl webOnly(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

QUrl storedPhoto(const QString &stored)
{
    // Strict parsing makes malformed text an invalid address instead of repairing it, and the
    // filter then empties it.
    return webOnly(QUrl(InvestorPhoto::storedImageURL(stored), QUrl::StrictMode));
}

QUrl cardPhoto(const QString &storedPhotoAddress, const std::optional<QString> &peopleData,
               const std::optional<QString> &companyData)
{
    // Company data alone also opens this branch, but the photo is looked up in the people data
    // only.
    const bool hasProviderData = (peopleData && !peopleData->isEmpty()) || (companyData && !companyData->isEmpty());
    if (hasProviderData) {
        if (const std::optional<QString> photo = Investor::apolloPhotoURL(peopleData))
            return webOnly(QUrl(*photo, QUrl::StrictMode));
    }
    return storedPhoto(storedPhotoAddress);
}

QUrl linkedIn(const QString &link)
{
    QString text = link;
    if (text.startsWith(QStringLiteral("http://")))
        text = QStringLiteral("https://") + text.mid(7);
    return webOnly(QUrl(text, QUrl::StrictMode));
}

} // namespace OutreachAddresses
