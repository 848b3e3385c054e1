// The banner that announces an available update and installs it when clicked; it shows the
// up-to-date look while the update service reports no update.
#pragma once

#include "app/BannerCard.h"

class UpdateManager;

class UpdateNotificationBanner : public BannerCard
{
    Q_OBJECT
public:
    UpdateNotificationBanner(UpdateManager *updateManager, FlagBinding *isVisible, QWidget *parent);

protected:
    Look currentLook() const override;
    void activate() override;

private:
    UpdateManager *m_updateManager;
};
