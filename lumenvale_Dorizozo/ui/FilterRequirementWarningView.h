// "Filters Required": AI matching needs at least one location and one category filter.
#pragma once

#include "ui/OverlayHost.h"

class FilterRequirementWarningView : public OverlayHost
{
    Q_OBJECT
public:
    explicit FilterRequirementWarningView(QWidget *host);
};
