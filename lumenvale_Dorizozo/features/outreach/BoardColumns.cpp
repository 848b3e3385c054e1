#include "features/outreach/BoardColumns.h"

#include "models/Investor.h"
#include "models/Palette.h"
#include "models/WordCase.h"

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

QColor statusColor(const QString &outreachStatus)
{
    if (outreachStatus == u"connection request sent")
        return Palette::systemYellow();
    if (outreachStatus == u"Contacted")
        return Palette::systemBlue();
    if (outreachStatus == u"Next Step Call")
        return Palette::systemGreen();
    if (outreachStatus == u"Pitched")
        return Palette::systemOrange();
    if (outreachStatus == u"Diligence")
        return Palette::systemPurple();
    if (outreachStatus == u"Won")
        return Palette::accentOrange();
    if (outreachStatus == u"Lost")
        return Palette::systemRed();
    return Palette::steelGray();
}

QString statusText(const QString &outreachStatus)
{
    // The scripts and the founder's sheets write a status in either case; the board shows each in
    // title case, as every other status label reads.
    return WordCase::capitalized(QString(outreachStatus.trimmed()).replace(QLatin1Char('_'), QLatin1Char(' ')));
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
