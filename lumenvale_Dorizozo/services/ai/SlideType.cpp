/*
 * Maps each SlideType to its table key and its display name, and lists the types in deck order.
 * The three functions are kept in step by hand, so a new type needs an entry in each.
 */
#include "services/ai/SlideType.h"

const QList<SlideType> &SlideTypes::all()
{
    // The compiler does not notice a type left out of this list; code that walks it would just
    // skip that slide.
    static const QList<SlideType> types = {
        SlideType::Cover,    SlideType::Problem,       SlideType::Solution,    SlideType::Market,
        SlideType::Product,  SlideType::Traction,      SlideType::BusinessModel, SlideType::Competition,
        SlideType::Team,     SlideType::Roadmap,       SlideType::Funding,     SlideType::GoToMarket,
    };
    return types;
}

QString SlideTypes::rawValue(SlideType type)
{
    // With no default label, compilers that check enum switches can warn when a type has no case.
    switch (type) {
    case SlideType::Cover: return QStringLiteral("cover");
    case SlideType::Problem: return QStringLiteral("problem");
    case SlideType::Solution: return QStringLiteral("solution");
    case SlideType::Market: return QStringLiteral("market");
    case SlideType::Product: return QStringLiteral("product");
    case SlideType::Traction: return QStringLiteral("traction");
    case SlideType::BusinessModel: return QStringLiteral("business_model");
    case SlideType::Competition: return QStringLiteral("competition");
    case SlideType::Team: return QStringLiteral("team");
    case SlideType::Roadmap: return QStringLiteral("roadmap");
    case SlideType::Funding: return QStringLiteral("funding");
    case SlideType::GoToMarket: return QStringLiteral("go_to_market");
    }
    // Reached only for a value outside the enum, such as a cast integer. The null string matches
    // no key in the guidance table.
    return {};
}

QString SlideTypes::displayName(SlideType type)
{
    switch (type) {
    case SlideType::Cover: return QStringLiteral("Cover");
    case SlideType::Problem: return QStringLiteral("Problem");
    case SlideType::Solution: return QStringLiteral("Solution");
    case SlideType::Market: return QStringLiteral("Market");
    case SlideType::Product: return QStringLiteral("Product");
    case SlideType::Traction: return QStringLiteral("Traction");
    case SlideType::BusinessModel: return QStringLiteral("Business Model");
    case SlideType::Competition: return QStringLiteral("Competition");
    case SlideType::Team: return QStringLiteral("Team");
    case SlideType::Roadmap: return QStringLiteral("Roadmap");
    case SlideType::Funding: return QStringLiteral("Funding");
    case SlideType::GoToMarket: return QStringLiteral("Go-to-Market");
    }
    return {};
}
