// "Preparing Research Agent": a spinner card shown while the automation environment is set up.
// It has no control; the presenting screen hides it when the preparation has finished.
#pragma once

#include "ui/OverlayHost.h"

class LoadingPopupView : public OverlayHost
{
    Q_OBJECT
public:
    explicit LoadingPopupView(QWidget *host);
};
