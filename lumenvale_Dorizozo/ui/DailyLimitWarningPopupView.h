// "Daily Limit Reached": asks whether a research run may go on past the founder's daily limit.
#pragma once

#include "ui/LimitPopupParts.h"

class DailyLimitWarningPopupView : public LimitPopupView
{
    Q_OBJECT
public:
    // Each action runs after the popup has closed itself.
    DailyLimitWarningPopupView(QWidget *host, std::function<void()> onCancel, std::function<void()> onConfirm);

private:
    std::function<void()> m_onCancel;
    std::function<void()> m_onConfirm;
};
