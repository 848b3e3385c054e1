// Where an investor's photo loads from: the enrichment service's photo, else the stored address
// in the photo bucket, repaired of the doubled slashes and the bare trailing "?" that stored
// addresses may carry. Shared by every screen that shows an investor's photo.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class Investor;

class InvestorPhoto
{
public:
    // The stored address with one trailing "?" removed (a query with content stays) and the
    // bucket folder's doubled slashes made single; "" without an address.
    static QString storedImageURL(const std::optional<QString> &investorImage);
    // The enrichment photo when the investor has enrichment data and a photo there, else the
    // repaired stored address; an empty URL when there is none.
    static QUrl profileImageURL(const Investor &investor);
};
