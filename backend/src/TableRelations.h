// The foreign-key-like links between tables that a select may embed, e.g.
// matched_investors.investor_id -> angel_investors.id.
#pragma once

#include <QString>

class TableCatalogue;

struct TableRelation
{
    enum class Kind { ManyToOne, OneToMany };
    Kind kind = Kind::ManyToOne;
    QString localColumn;  // value taken from the embedding row
    QString remoteColumn; // matched in the embedded table
};

class TableRelations
{
public:
    // The link from `table` to `related`; `hint` names the linking column when several could.
    static bool find(const TableCatalogue &catalogue, const QString &table, const QString &related,
                     const QString &hint, TableRelation *relation);
};
