// The settings window's menu page: the heading, the signed-in e-mail address and one row per
// section, which opens that section's page.
#pragma once

#include <QWidget>

class ProfileWindowViewModel;

class SettingsMenuView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsMenuView(ProfileWindowViewModel *window, QWidget *parent = nullptr);

    // The signed-in user's address, or "Loading..." without a user or an address.
    static QString emailText();
};
