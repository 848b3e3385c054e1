// A spare floating answer panel that the overlay keeps from launch on; nothing fills or shows
// it yet.
#pragma once

#include "ui/FloatingPanel.h"

class AIResponseWindow : public FloatingPanel
{
    Q_OBJECT
public:
    static AIResponseWindow &shared();

    AIResponseWindow();
};
