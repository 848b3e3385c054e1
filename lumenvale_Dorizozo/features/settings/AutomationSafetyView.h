// The settings page of the automation limits: profiles per batch, daily profiles and daily
// connection requests, each replaced by its safe default when set to 0 or less.
#pragma once

#include <QWidget>

class ProfileWindowViewModel;

class AutomationSafetyView : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationSafetyView(ProfileWindowViewModel *window, QWidget *parent = nullptr);
};
