// The banner that says the installed version is current; it hides itself when clicked and
// about four seconds after it came on screen.
#pragma once

#include "app/BannerCard.h"

class UpToDateBannerView : public BannerCard
{
    Q_OBJECT
public:
    static constexpr int selfHideMs = 4000;

    UpToDateBannerView(FlagBinding *isVisible, QWidget *parent);

protected:
    Look currentLook() const override { return Look::UpToDate; }
    void activate() override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_hideScheduled = false;
};
