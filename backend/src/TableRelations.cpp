/*
 * Resolves an embedding of one table in another to the pair of columns that joins their rows. The
 * fixed list of links is searched in order, each entry is tried in both directions, and the schema
 * catalogue supplies the primary key for the side the link points at.
 */
#include "TableRelations.h"

#include "TableCatalogue.h"

#include <QList>

namespace {

struct Link
{
    const char *table;
    const char *column;
    const char *target; // the target's primary key is referenced
};

// The tables carry no declared foreign keys, so the links are listed here.
constexpr Link Links[] = {
    {"matched_investors", "investor_id", "angel_investors"},
    {"mutual_connections", "profile_id", "linkedin_profiles"},
    {"chat_participants", "chat_id", "chat_threads"},
    {"messages", "chat_id", "chat_threads"},
    {"message_drafts", "chat_id", "chat_threads"},
    {"scheduled_messages", "chat_id", "chat_threads"},
};

// Checks both tables and the linking column against the catalogue, which is why find() can use the
// result of catalogue.table() without a null test.
bool linkExists(const TableCatalogue &catalogue, const Link &link)
{
    const TableInfo *from = catalogue.table(QLatin1String(link.table));
    return from && from->hasColumn(QLatin1String(link.column)) && catalogue.table(QLatin1String(link.target));
}

} // namespace

bool TableRelations::find(const TableCatalogue &catalogue, const QString &table, const QString &related,
                          const QString &hint, TableRelation *relation)
{
    for (const Link &link : Links) {
        // A hint must equal the linking column; with an empty hint the first link that fits wins.
        if (!linkExists(catalogue, link) || (!hint.isEmpty() && hint != QLatin1String(link.column)))
            continue;
        // messages embedding chat_threads is many-to-one with chat_id as the local column;
        // chat_threads embedding messages takes the branch below, with the two columns swapped.
        if (table == QLatin1String(link.table) && related == QLatin1String(link.target)) {
            relation->kind = TableRelation::Kind::ManyToOne;
            relation->localColumn = QLatin1String(link.column);
            relation->remoteColumn = catalogue.table(related)->primaryKey;
            return true;
        }
        if (table == QLatin1String(link.target) && related == QLatin1String(link.table)) {
            relation->kind = TableRelation::Kind::OneToMany;
            relation->localColumn = catalogue.table(table)->primaryKey;
            relation->remoteColumn = QLatin1String(link.column);
            return true;
        }
    }
    return false;
}
