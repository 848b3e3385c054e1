// "Browser will close": asks the user to confirm before an automation run closes Chrome.
#pragma once

#include "ui/OverlayHost.h"

#include <functional>

class BrowserCloseWarningView : public OverlayHost
{
    Q_OBJECT
public:
    // Each action runs after the popup has closed itself.
    BrowserCloseWarningView(QWidget *host, std::function<void()> onCancel, std::function<void()> onConfirm);

private:
    std::function<void()> m_onCancel;
    std::function<void()> m_onConfirm;
};
