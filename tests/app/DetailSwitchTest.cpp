/*
 * Checks how ContentViewModel::detailFor turns an optional sidebar selection into a screen, a tour
 * name and a navigation title. The function is called on the class itself, so the tests need no
 * view model and share no state. One test runs a table of named selections through it, the other
 * passes no selection at all.
 */
#include "app/ContentViewModel.h"

#include <gtest/gtest.h>

namespace {

using Screen = ContentViewModel::DetailScreen;

TEST(DetailSwitchTest, ChoosesTheScreenByTheSelectionsNameAlone)
{
    // Some rows pair a name with a view type that points elsewhere: "Auto-Wizard" carries
    // ProfileView yet must give Dashboard, so choosing by viewType would fail here. The last four
    // rows, including a case change, a trailing space and a null name, must fall through to
    // NotImplemented with the tour name "Unknown".
    struct Case
    {
        QString name;
        ScreenType viewType;
        Screen screen;
        QString tourName;
    };
    // The view type and icon never matter: only the exact name does.
    const Case cases[] = {
        {QStringLiteral("Auto-Wizard"), ScreenType::ProfileView, Screen::Dashboard, QStringLiteral("Auto-Wizard")},
        {QStringLiteral("Investor Database"), ScreenType::LinkedInInboxView, Screen::ExploreInvestors, QStringLiteral("Investor Database")},
        {QStringLiteral("My Investor Longlist"), ScreenType::InvestorDetailView, Screen::CSVUpload, QStringLiteral("My Investor Longlist")},
        {QStringLiteral("My Investor Shortlist"), ScreenType::InvestorTableView, Screen::InvestorTable, QStringLiteral("My Investor Shortlist")},
        {QStringLiteral("My Investor CRM"), ScreenType::InvestorOutreachView, Screen::InvestorOutreach, QStringLiteral("My Investor CRM")},
        {QStringLiteral("Outreach Campaign"), ScreenType::ExploreInvestorsView, Screen::OutreachCampaign, QStringLiteral("Outreach Campaign")},
        {QStringLiteral("LinkedIn Inbox"), ScreenType::LinkedInInboxView, Screen::LinkedInInbox, QStringLiteral("LinkedIn Inbox")},
        {QStringLiteral("Profile"), ScreenType::ProfileView, Screen::NotImplemented, QStringLiteral("Unknown")},
        {QStringLiteral("investor database"), ScreenType::ExploreInvestorsView, Screen::NotImplemented, QStringLiteral("Unknown")},
        {QStringLiteral("Investor Database "), ScreenType::ExploreInvestorsView, Screen::NotImplemented, QStringLiteral("Unknown")},
        {QString(), ScreenType::ExploreInvestorsView, Screen::NotImplemented, QStringLiteral("Unknown")},
    };
    for (const Case &c : cases) {
        const auto choice = ContentViewModel::detailFor(SidebarItem(c.name, QStringLiteral("globe"), c.viewType));
        EXPECT_EQ(choice.screen, c.screen) << c.name.toStdString();
        EXPECT_EQ(choice.tourName, c.tourName) << c.name.toStdString();
        // The title stays empty for every named selection, even "Auto-Wizard"; it is expected only
        // when nothing is selected.
        EXPECT_TRUE(choice.navigationTitle.isEmpty()) << c.name.toStdString();
    }
}

TEST(DetailSwitchTest, NoSelectionShowsTheDashboardWithItsTitle)
{
    // No selection differs from an item with a null name, which gives NotImplemented in the table
    // above.
    const auto choice = ContentViewModel::detailFor(std::nullopt);
    EXPECT_EQ(choice.screen, Screen::Dashboard);
    EXPECT_EQ(choice.navigationTitle, QStringLiteral("Auto-Wizard"));
    EXPECT_EQ(choice.tourName, QStringLiteral("Auto-Wizard"));
}

} // namespace
