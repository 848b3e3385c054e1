/*
 * Builds the sidebar's entries and hashes them by the random id each one draws at construction.
 * Copies keep that id and stay equal, while a second item built with the same name and screen does
 * not.
 */
#include "models/SidebarItem.h"

#include "models/UuidText.h"

SidebarItem::SidebarItem(QString name, QString systemImage, ScreenType viewType)
    : m_id(UuidText::random())
    , m_name(std::move(name))
    , m_systemImage(std::move(systemImage))
    , m_viewType(viewType)
{
}

// Entries from two calls do not match each other, so a selection has to be compared with items of
// the same list.
QList<SidebarItem> SidebarItem::sidebarEntries()
{
    return {
        SidebarItem(QStringLiteral("Investor Database"), QStringLiteral("globe"), ScreenType::ExploreInvestorsView),
        SidebarItem(QStringLiteral("My Investor Longlist"), QStringLiteral("magnifyingglass"), ScreenType::InvestorDetailView),
        SidebarItem(QStringLiteral("My Investor Shortlist"), QStringLiteral("table"), ScreenType::InvestorTableView),
        SidebarItem(QStringLiteral("My Investor CRM"), QStringLiteral("envelope"), ScreenType::InvestorOutreachView),
        SidebarItem(QStringLiteral("LinkedIn Inbox"), QStringLiteral("message"), ScreenType::LinkedInInboxView),
        SidebarItem(QStringLiteral("Profile"), QStringLiteral("person.circle.fill"), ScreenType::ProfileView),
    };
}

// Hashes just what operator== compares, as hashed containers need.
size_t qHash(const SidebarItem &item, size_t seed)
{
    return qHash(item.id(), seed);
}
