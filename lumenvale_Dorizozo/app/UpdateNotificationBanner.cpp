/*
 * Draws its look from the update manager's current state, and a click starts the install if an
 * update is available, then clears the banner's flag in either case.
 */
#include "app/UpdateNotificationBanner.h"

#include "app/FlagBinding.h"
#include "platform/ConsoleOutput.h"
#include "services/infra/UpdateManager.h"

UpdateNotificationBanner::UpdateNotificationBanner(UpdateManager *updateManager, FlagBinding *isVisible, QWidget *parent)
    : BannerCard(isVisible, parent)
    , m_updateManager(updateManager)
{
    setObjectName(QStringLiteral("updateNotificationBanner"));
    // currentLook() stores nothing and asks the manager at each call, so a change of availability
    // needs only a repaint. The empty qOverload picks the update() that takes no arguments.
    connect(m_updateManager, &UpdateManager::isUpdateAvailableChanged, this, qOverload<>(&QWidget::update));
}

BannerCard::Look UpdateNotificationBanner::currentLook() const
{
    return m_updateManager->isUpdateAvailable() ? Look::UpdateAvailable : Look::UpToDate;
}

void UpdateNotificationBanner::activate()
{
    if (m_updateManager->isUpdateAvailable()) {
        ConsoleOutput::printLine(QStringLiteral("Update banner tapped - Installing update"));
        m_updateManager->installUpdate();
    }
    if (FlagBinding *flag = visibility())
        flag->setValue(false);
}
