#include "models/IndustryTable.h"

#include "models/TextSorting.h"

#include <QSet>

namespace {

QStringList sortedList(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    TextSorting::sortStrings(list);
    return list;
}

void collectGroup(const QHash<QString, QStringList> &categories, QSet<QString> &names)
{
    for (const QStringList &industries : categories)
        for (const QString &industry : industries)
            names.insert(industry);
}

} // namespace

const IndustryTable::Hierarchy &IndustryTable::industryHierarchy()
{
    // Function-local statics are initialised once, safely across threads.
    static const Hierarchy hierarchy = buildHierarchy();
    return hierarchy;
}

QStringList IndustryTable::industries(const QString &group)
{
    const Hierarchy &hierarchy = industryHierarchy();
    const auto found = hierarchy.constFind(group);
    if (found == hierarchy.constEnd())
        return {};
    QSet<QString> names;
    collectGroup(*found, names);
    return sortedList(names);
}

QStringList IndustryTable::allIndustries()
{
    QSet<QString> names;
    for (const auto &categories : industryHierarchy())
        collectGroup(categories, names);
    return sortedList(names);
}
