/*
 * Checks that sidebar items are compared by an id of their own, which copies keep, and that the
 * fixed entries lead to six different screens.
 */
#include "models/SidebarItem.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(SidebarItem, EqualityIsTheIdAlone)
{
    const SidebarItem a(QStringLiteral("My Investor Shortlist"), QStringLiteral("table"), ScreenType::InvestorTableView);
    const SidebarItem b(QStringLiteral("My Investor Shortlist"), QStringLiteral("table"), ScreenType::InvestorTableView);
    // All three arguments match, yet the items differ, because each construction makes a new id.
    EXPECT_NE(a, b);
    EXPECT_EQ(QSet<SidebarItem>({a, b}).size(), 2);
    const SidebarItem copy = a;
    EXPECT_EQ(copy, a);
    // QSet needs equal items to hash alike, so the hash has to follow the id too.
    EXPECT_EQ(qHash(copy), qHash(a));
}

TEST(SidebarItem, SidebarEntriesCarrySixDistinctScreens)
{
    const QList<SidebarItem> entries = SidebarItem::sidebarEntries();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries.first().name(), QStringLiteral("Investor Database"));
    EXPECT_EQ(entries.last().systemImage(), QStringLiteral("person.circle.fill"));
    QSet<ScreenType> types;
    for (const SidebarItem &entry : entries)
        types.insert(entry.viewType());
    // The set drops duplicates, so six left means no screen is repeated.
    EXPECT_EQ(types.size(), 6);
    const SidebarItem navigation(QStringLiteral("My Investor Shortlist"), QStringLiteral("table"), ScreenType::InvestorTableView);
    // An item built separately for the same screen is not the sidebar's entry; matching the two
    // has to go by viewType().
    EXPECT_NE(navigation, entries.at(2));
    EXPECT_EQ(navigation.viewType(), entries.at(2).viewType());
}

} // namespace
