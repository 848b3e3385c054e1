#include "features/outreach/BoardColumns.h"

#include "features/detail/ContactStatus.h"
#include "models/Investor.h"

#include <algorithm>

namespace BoardColumns {

const QList<BoardColumn> &all()
{
    static const QList<BoardColumn> columns{
        {QStringLiteral("To Be Contacted"), QStringLiteral("ToBeContacted")},
        {QStringLiteral("Contacted"), QStringLiteral("Contacted")},
        {QStringLiteral("Next Step Call"), QStringLiteral("Next Step Call")},
        {QStringLiteral("Pitched"), QStringLiteral("Pitched")},
        {QStringLiteral("Diligence"), QStringLiteral("Diligence")},
        {QStringLiteral("Won"), QStringLiteral("Won")},
        {QStringLiteral("Lost"), QStringLiteral("Lost")},
    };
    return columns;
}

QString titleOf(const QString &key)
{
    for (const BoardColumn &column : all()) {
        if (column.key == key)
            return column.title;
    }
    return key;
}

QList<InvestorProfile> investorsOf(const QList<InvestorProfile> &investors, const QString &key)
{
    QList<InvestorProfile> column;
    for (const InvestorProfile &investor : investors) {
        if (investor.status == key)
            column.append(investor);
    }
    return column;
}

std::optional<CardTag> cardTag(const InvestorProfile &investor)
{
    const QString status = investor.outreach_status.trimmed().toLower();
    const QList<ContactStatus::Option> &options = ContactStatus::options();
    const auto option = std::find_if(options.cbegin(), options.cend(), [&status](const ContactStatus::Option &each) { return each.storedValue == status; });
    if (option == options.cend() || investor.isNotContacted())
        return std::nullopt;
    const bool contactMade = option->section == u"Contacted";
    if (contactMade && investor.status == all().constFirst().key)
        return std::nullopt;
    return CardTag{option->displayText, option->color};
}

std::optional<QString> displayPosition(const InvestorProfile &investor)
{
    const QString stored = investor.currentPosition.value_or(QString());
    const QString position = Investor::apolloHeadline(stored, stored, investor.raw_apollo_people_data);
    if (!position.isEmpty())
        return position;
    return investor.currentPosition;
}

std::optional<qint64> dropTargetIndex(const QList<InvestorProfile> &investors, const QString &movedId,
                                      const QString &columnKey, std::optional<qint64> cardPosition)
{
    if (!cardPosition)
        return std::nullopt;
    qint64 wholeIndex = 0;
    qint64 columnIndex = 0;
    for (const InvestorProfile &investor : investors) {
        if (investor.id == movedId && investor.status == columnKey) {
            // The moved card itself: its own slot disappears once it is taken out.
            if (columnIndex == *cardPosition)
                return wholeIndex;
            ++columnIndex;
            continue;
        }
        if (investor.id == movedId)
            continue;
        if (investor.status == columnKey) {
            if (columnIndex == *cardPosition)
                return wholeIndex;
            ++columnIndex;
        }
        ++wholeIndex;
    }
    return std::nullopt;
}

} // namespace BoardColumns
