// The twelve slide types a pitch deck is reviewed by, with their keys and display names.
#pragma once

#include <QList>
#include <QString>

enum class SlideType {
    Cover,
    Problem,
    Solution,
    Market,
    Product,
    Traction,
    BusinessModel,
    Competition,
    Team,
    Roadmap,
    Funding,
    GoToMarket,
};

class SlideTypes
{
public:
    // Every slide type in deck order.
    static const QList<SlideType> &all();
    // The key of the guidance table and of the expert map, e.g. "business_model".
    static QString rawValue(SlideType type);
    // The name people read, e.g. "Business Model".
    static QString displayName(SlideType type);
};
