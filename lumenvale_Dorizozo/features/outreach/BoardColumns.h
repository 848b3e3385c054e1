// The seven columns of the outreach board by board status, the tag a card shows beside its
// column, a card's position line, and where a dropped card lands in the board's list.
#pragma once

#include "features/outreach/InvestorProfile.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct BoardColumn
{
    QString title;
    QString key; // the "contacted" value of the column's investors, whole text, same case
};

namespace BoardColumns {

const QList<BoardColumn> &all();
// The title of the column of this key; the key itself for a status no column shows.
QString titleOf(const QString &key);
QList<InvestorProfile> investorsOf(const QList<InvestorProfile> &investors, const QString &key);

// What a card's tag says beside its column: the contact status of the detail sheet, in its
// words and dot colour.
struct CardTag
{
    QString text;
    QColor color;
};

// The card's tag, only where it adds to the column the card stands in: never a board stage (the
// column says it), never "Not Contacted" (under "To Be Contacted" it repeats the column, under a
// later one it contradicts it), and under "To Be Contacted" no status of a contact already made.
std::optional<CardTag> cardTag(const InvestorProfile &investor);
// The stored position, else the provider's headline or title; nothing when the field is absent
// and nothing better is found.
std::optional<QString> displayPosition(const InvestorProfile &investor);

// The position in the whole list (once the moved investor is taken out) that puts the moved
// investor just before the column's card at cardPosition; nothing (the end) for the end zone.
std::optional<qint64> dropTargetIndex(const QList<InvestorProfile> &investors, const QString &movedId,
                                      const QString &columnKey, std::optional<qint64> cardPosition);

} // namespace BoardColumns
