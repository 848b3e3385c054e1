#include "app/ContentViewModel.h"

#include "models/SidebarSelection.h"
#include "models/UuidText.h"
#include "platform/ConsoleOutput.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/infra/ScreenSizeManager.h"
#include "services/session/SessionServices.h"
#include "services/tour/OnboardingTooltipManager.h"

#include <QDebug>
#include <QTimer>

namespace {

const QString showExploreInvestorsName = QStringLiteral("ShowExploreInvestorsView");
const QString navigateToInvestorDatabaseName = QStringLiteral("NavigateToInvestorDatabase");
const QString outreachProcessCompleteName = QStringLiteral("OutreachProcessComplete");
const QString navigateToInvestorOutreachName = QStringLiteral("NavigateToInvestorOutreach");

QString contentViewModelDescribe(const QVariantMap &info)
{
    QString text;
    QDebug(&text).nospace().noquote() << info;
    return text;
}

} // namespace

ContentViewModel::DetailChoice ContentViewModel::detailFor(const std::optional<SidebarItem> &selection)
{
    if (!selection)
        return {DetailScreen::Dashboard, QStringLiteral("Auto-Wizard"), QStringLiteral("Auto-Wizard")};
    static const QList<std::pair<QString, DetailScreen>> screensByName = {
        {QStringLiteral("Auto-Wizard"), DetailScreen::Dashboard},
        {QStringLiteral("Investor Database"), DetailScreen::ExploreInvestors},
        {QStringLiteral("My Investor Longlist"), DetailScreen::CSVUpload},
        {QStringLiteral("My Investor Shortlist"), DetailScreen::InvestorTable},
        {QStringLiteral("My Investor CRM"), DetailScreen::InvestorOutreach},
        {QStringLiteral("Outreach Campaign"), DetailScreen::OutreachCampaign},
        {QStringLiteral("LinkedIn Inbox"), DetailScreen::LinkedInInbox},
    };
    for (const auto &[name, screen] : screensByName) {
        if (selection->name() == name)
            return {screen, QString(), name};
    }
    return {DetailScreen::NotImplemented, QString(), QStringLiteral("Unknown")};
}

SidebarItem ContentViewModel::investorDatabaseItem(const QString &systemImage)
{
    return SidebarItem(QStringLiteral("Investor Database"), systemImage, ScreenType::ExploreInvestorsView);
}

ContentViewModel::ContentViewModel(QObject *parent)
    : QObject(parent)
    , m_selection(new SidebarSelection(this))
{
    m_selection->setItem(investorDatabaseItem(QStringLiteral("globe")));
    connect(m_selection, &SidebarSelection::changed, this, &ContentViewModel::endLonglistTourStep);
}

ContentViewModel::~ContentViewModel()
{
    disappear();
}

ContentViewModel::DetailChoice ContentViewModel::currentDetail() const
{
    return detailFor(m_selection->item());
}

void ContentViewModel::setSidebarVisible(bool visible)
{
    if (m_sidebarVisible == visible)
        return;
    m_sidebarVisible = visible;
    Q_EMIT isSidebarVisibleChanged(visible);
}

void ContentViewModel::appear()
{
    storeCurrentUserId();
    registerObservers();
}

void ContentViewModel::disappear()
{
    for (int id : std::as_const(m_observerIds))
        NotificationCenter::shared().removeObserver(id);
    m_observerIds.clear();
}

void ContentViewModel::storeCurrentUserId()
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user)
        return;
    const std::optional<QUuid> id = UuidText::parse(user->id);
    if (!id)
        return;
    const QString userId = UuidText::upper(*id);
    ConsoleOutput::printLine(QStringLiteral("Setting CurrentUserId in UserDefaults on ContentView appear: ") + userId);
    Defaults::standard().setText(QStringLiteral("CurrentUserId"), userId);
    QTimer::singleShot(DelayScale::scaledMs(delayedActionMs), this, [] { OnboardingTooltipManager::shared().debugUserIdStatus(); });
}

void ContentViewModel::registerObservers()
{
    disappear();
    NotificationCenter &center = NotificationCenter::shared();
    m_observerIds << center.observe(showExploreInvestorsName, this, [this](const QVariantMap &info) { showExploreInvestors(info); });
    m_observerIds << center.observe(navigateToInvestorDatabaseName, this, [this](const QVariantMap &) { navigateToInvestorDatabase(); });
    m_observerIds << center.observe(outreachProcessCompleteName, this, [this](const QVariantMap &) { setSidebarVisible(true); });
    m_observerIds << center.observe(navigateToInvestorOutreachName, this, [this](const QVariantMap &) { navigateToInvestorOutreach(); });
}

void ContentViewModel::showExploreInvestors(const QVariantMap &info)
{
    ConsoleOutput::printLine(QStringLiteral("\n=== Received ShowExploreInvestorsView Notification in ContentView ==="));
    ConsoleOutput::printLine(QStringLiteral("Notification userInfo: ") + contentViewModelDescribe(info));
    m_selection->setItem(investorDatabaseItem(QStringLiteral("magnifyingglass")));
    QTimer::singleShot(DelayScale::scaledMs(delayedActionMs), this, [] { OnboardingTooltipManager::shared().startTooltipOnboarding(); });
}

void ContentViewModel::endLonglistTourStep()
{
    // Opening the long list is what the tour's last bubble asks for.
    const std::optional<SidebarItem> item = m_selection->item();
    OnboardingTooltipManager &tour = OnboardingTooltipManager::shared();
    if (item && item->name() == QStringLiteral("My Investor Longlist") && tour.currentStep() == OnboardingTooltipManager::OnboardingStep::viewLonglist)
        tour.moveToNextStep();
}

void ContentViewModel::navigateToInvestorDatabase()
{
    ConsoleOutput::printLine(QStringLiteral("\n=== Received NavigateToInvestorDatabase Notification in ContentView ==="));
    m_selection->setItem(investorDatabaseItem(QStringLiteral("magnifyingglass")));
}

void ContentViewModel::navigateToInvestorOutreach()
{
    ConsoleOutput::printLine(QStringLiteral("\n=== Received NavigateToInvestorOutreach Notification in ContentView ==="));
    m_selection->setItem(SidebarItem(QStringLiteral("My Investor CRM"), QStringLiteral("envelope"), ScreenType::InvestorOutreachView));
}

void ContentViewModel::onboardingSheetClosed()
{
    QTimer::singleShot(DelayScale::scaledMs(delayedActionMs), this, [this] {
        m_selection->setItem(investorDatabaseItem(QStringLiteral("globe")));
    });
    ScreenSizeManager::shared().maximizeKeyWindow();
}
