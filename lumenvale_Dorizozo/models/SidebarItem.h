// One entry of the main window's sidebar and the value of its selection: equal and hashed by
// its id alone, which is drawn when the item is built.
#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// The screen an item stands for; only ever compared for identity.
enum class ScreenType {
    ExploreInvestorsView,
    InvestorDetailView,
    InvestorTableView,
    InvestorOutreachView,
    OutreachCampaignView,
    LinkedInInboxView,
    ProfileView,
    DashboardView,
};

class SidebarItem
{
public:
    SidebarItem(QString name, QString systemImage, ScreenType viewType);

    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    QString systemImage() const { return m_systemImage; }
    ScreenType viewType() const { return m_viewType; }

    // The sidebar's six entries, in display order, each with a fresh id.
    static QList<SidebarItem> sidebarEntries();

    friend bool operator==(const SidebarItem &a, const SidebarItem &b) { return a.m_id == b.m_id; }

private:
    QUuid m_id;
    QString m_name;
    QString m_systemImage;
    ScreenType m_viewType;
};

size_t qHash(const SidebarItem &item, size_t seed = 0);
