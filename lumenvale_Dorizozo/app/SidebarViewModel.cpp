/*
 * Keeps a fixed list of entries, works out the highlighted row on demand and holds a separate flag
 * for the profile. A tap goes into the shared selection, whose changed signal is passed on as
 * highlightChanged, so a listener can ask highlightedRow() again. No row is stored here, which is
 * why the highlight also follows a selection set elsewhere. Sign-out and its warning about
 * research ask the session services at the time of the call.
 */
#include "app/SidebarViewModel.h"

#include "models/SidebarSelection.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

SidebarViewModel::SidebarViewModel(SidebarSelection *selection, QObject *parent)
    : QObject(parent)
    , m_selection(selection)
    , m_items({
          SidebarItem(QStringLiteral("Auto-Wizard"), QStringLiteral("sparkles"), ScreenType::DashboardView),
          SidebarItem(QStringLiteral("Investor Database"), QStringLiteral("globe"), ScreenType::ExploreInvestorsView),
          SidebarItem(QStringLiteral("My Investor Longlist"), QStringLiteral("magnifyingglass"), ScreenType::InvestorDetailView),
          SidebarItem(QStringLiteral("My Investor Shortlist"), QStringLiteral("table"), ScreenType::InvestorTableView),
          SidebarItem(QStringLiteral("My Investor CRM"), QStringLiteral("envelope"), ScreenType::InvestorOutreachView),
          SidebarItem(QStringLiteral("Outreach Campaign"), QStringLiteral("paperplane.circle.fill"), ScreenType::OutreachCampaignView),
          SidebarItem(QStringLiteral("LinkedIn Inbox"), QStringLiteral("message"), ScreenType::LinkedInInboxView),
          SidebarItem(QStringLiteral("Profile"), QStringLiteral("person.circle.fill"), ScreenType::ProfileView),
      })
{
    connect(m_selection, &SidebarSelection::changed, this, &SidebarViewModel::highlightChanged);
}

int SidebarViewModel::highlightedRow() const
{
    const std::optional<SidebarItem> &selected = m_selection->item();
    if (!selected)
        return -1;
    // Rows are matched by view type and the first match wins, so of two entries sharing a type
    // only the upper one could light up.
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items[row].viewType() == selected->viewType())
            return row;
    }
    return -1;
}

void SidebarViewModel::tapRow(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    // The profile opens through showProfile and leaves the selection alone, so the highlight stays
    // on the row chosen before. The test is on the entry's name: renaming the entry in the list
    // alone would send this tap to the selection.
    if (m_items[row].name() == QStringLiteral("Profile")) {
        setShowProfile(true);
        return;
    }
    m_selection->setItem(m_items[row]);
}

void SidebarViewModel::setShowProfile(bool show)
{
    if (m_showProfile == show)
        return;
    m_showProfile = show;
    Q_EMIT showProfileChanged(show);
}

QCoro::Task<> SidebarViewModel::signOut()
{
    // A failed sign-out leaves the founder signed in; there is nothing to show for it.
    const BackendResult<void> result = co_await SessionServices::currentSession().signOut();
    Q_UNUSED(result);
}

QString SidebarViewModel::researchStopsOnSignOutText()
{
    return QStringLiteral("Signing out stops the research under way. The investors researched so far are kept; the others wait to be "
                          "researched the next time you start research.");
}

QString SidebarViewModel::signOutStopsText() const
{
    return SessionServices::currentRuns().isResearchHeld() ? researchStopsOnSignOutText() : QString();
}
