// "Add Investors": asks whether the investors come from a CSV file or from LinkedIn links typed
// by hand, and reports the choice; the screen closes it and opens the next step.
#pragma once

#include "ui/OverlayHost.h"

#include <functional>

class AddInvestorsTriagePopupView : public OverlayHost
{
    Q_OBJECT
public:
    AddInvestorsTriagePopupView(QWidget *host, std::function<void()> onUploadCSV, std::function<void()> onAddLinkedInLinks);
};
