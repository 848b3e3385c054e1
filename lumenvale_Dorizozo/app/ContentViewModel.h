// The main window's logic: its selection and the detail screen it names, the sidebar column's
// visibility, the signed-in user's id for other components, and the navigation notifications
// through which other screens move the window.
#pragma once

#include "models/SidebarItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class SidebarSelection;

class ContentViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSidebarVisible READ isSidebarVisible WRITE setSidebarVisible NOTIFY isSidebarVisibleChanged)
public:
    static constexpr int delayedActionMs = 500;

    enum class DetailScreen {
        Dashboard,
        ExploreInvestors,
        CSVUpload,
        InvestorTable,
        InvestorOutreach,
        OutreachCampaign,
        LinkedInInbox,
        NotImplemented,
    };

    struct DetailChoice
    {
        DetailScreen screen;
        QString navigationTitle;
        // The name the guided tour knows the screen by.
        QString tourName;
    };

    // Chosen by the selection's name alone, compared exactly.
    static DetailChoice detailFor(const std::optional<SidebarItem> &selection);
    static SidebarItem investorDatabaseItem(const QString &systemImage);

    explicit ContentViewModel(QObject *parent = nullptr);
    ~ContentViewModel() override;

    SidebarSelection *selection() const { return m_selection; }
    DetailChoice currentDetail() const;

    bool isSidebarVisible() const { return m_sidebarVisible; }
    void setSidebarVisible(bool visible);

    // The window came on screen: store the user id and (re)register the four observers.
    void appear();
    // The window left the screen: the observers end with it.
    void disappear();
    // The first-run onboarding sheet closed, whoever closed it.
    void onboardingSheetClosed();

Q_SIGNALS:
    void isSidebarVisibleChanged(bool visible);

private:
    void storeCurrentUserId();
    void registerObservers();
    void showExploreInvestors(const QVariantMap &info);
    void navigateToInvestorDatabase();
    void navigateToInvestorOutreach();
    void endLonglistTourStep();

    SidebarSelection *m_selection;
    bool m_sidebarVisible = true;
    QList<int> m_observerIds;
};
