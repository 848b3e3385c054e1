/*
 * Picks the photo address for an investor, preferring the one derived from the enrichment data and
 * otherwise cleaning up the stored one.
 */
#include "models/InvestorPhoto.h"

#include "models/Investor.h"

QString InvestorPhoto::storedImageURL(const std::optional<QString> &investorImage)
{
    if (!investorImage)
        return {};
    QString text = *investorImage;
    if (text.endsWith(QLatin1Char('?')))
        text.chop(1);
    // "x//investor-profile-pictures//a.jpg?" loses its "?", then the slashes before and after the
    // folder, giving "x/investor-profile-pictures/a.jpg".
    text.replace(QStringLiteral("//investor-profile-pictures/"), QStringLiteral("/investor-profile-pictures/"));
    text.replace(QStringLiteral("/investor-profile-pictures//"), QStringLiteral("/investor-profile-pictures/"));
    return text;
}

QUrl InvestorPhoto::profileImageURL(const Investor &investor)
{
    if (investor.hasApolloData() && investor.apolloPhotoUrl)
        return QUrl(*investor.apolloPhotoUrl);
    return QUrl(storedImageURL(investor.investorImage), QUrl::StrictMode);
}
