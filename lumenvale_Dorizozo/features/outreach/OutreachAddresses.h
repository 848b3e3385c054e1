// The web addresses that the board's cards and the popup's rows open or load: stored photos
// (with the doubled slash around the picture bucket repaired), LinkedIn links and provider
// photos. Only http and https addresses come back; anything else gives an empty address.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace OutreachAddresses {

// The stored address repaired as every investor photo is (InvestorPhoto), if it is a web address.
QUrl storedPhoto(const QString &stored);
// A card's photo: the provider's "photo_url" when its people data names one, else the stored photo.
QUrl cardPhoto(const QString &storedPhotoAddress, const std::optional<QString> &peopleData,
               const std::optional<QString> &companyData);
// The LinkedIn link of a card, "http://" upgraded to "https://".
QUrl linkedIn(const QString &link);
// An address that may be opened or loaded: http or https with a host.
QUrl webOnly(const QUrl &url);

} // namespace OutreachAddresses
