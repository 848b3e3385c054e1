/*
 * Tells whether a table or procedure name is one of the guarded ones, by looking it up in two
 * fixed lists that are built on first use; both checks share one comparison that ignores letter
 * case and surrounding white space.
 */
#include "platform/backend/ProfileTablesPermit.h"

#include <QStringList>

namespace {

bool listed(const QStringList &names, const QString &name)
{
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

} // namespace

const QStringList &ProfileTablesPermit::tables()
{
    static const QStringList names{QStringLiteral("onboarding_profiles"), QStringLiteral("outreach_sequences")};
    return names;
}

const QStringList &ProfileTablesPermit::procedures()
{
    static const QStringList names{QStringLiteral("save_founder_edits"), QStringLiteral("increment_daily_researched_count")};
    return names;
}

bool ProfileTablesPermit::coversTable(const QString &table)
{
    return listed(tables(), table);
}

bool ProfileTablesPermit::coversProcedure(const QString &name)
{
    return listed(procedures(), name);
}
