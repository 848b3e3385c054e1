#include "app/UpToDateBannerView.h"

#include "app/FlagBinding.h"
#include "platform/DelayScale.h"

#include <QPointer>
#include <QTimer>

UpToDateBannerView::UpToDateBannerView(FlagBinding *isVisible, QWidget *parent)
    : BannerCard(isVisible, parent)
{
    setObjectName(QStringLiteral("upToDateBanner"));
}

void UpToDateBannerView::activate()
{
    if (FlagBinding *flag = visibility())
        flag->setValue(false);
}

void UpToDateBannerView::showEvent(QShowEvent *event)
{
    BannerCard::showEvent(event);
    if (m_hideScheduled || !visibility())
        return;
    m_hideScheduled = true;
    // The hide belongs to the flag, not to this banner: it runs even when the banner has gone,
    // and then hides whichever banner the flag shows by that time.
    FlagBinding *flag = visibility();
    QTimer::singleShot(DelayScale::scaledMs(selfHideMs), flag, [flag] {
        if (flag->value())
            flag->setValue(false);
    });
}
