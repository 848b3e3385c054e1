// One mutual connection in the warm-introduction popup: photo, name and position, and either a
// "Request Intro" pill or, once chosen, a check mark. It keeps no state: each press is reported.
#pragma once

#include "features/outreach/MutualConnectionProfile.h"

#include <QWidget>

class MutualConnectionRow : public QWidget
{
    Q_OBJECT
public:
    MutualConnectionRow(const MutualConnectionProfile &profile, bool isSelected, QWidget *parent = nullptr);

Q_SIGNALS:
    void toggleSelection(bool selected);
};
