// The settings page of the founder's details: personal, company, business, billboard, funding
// and rate-limit fields in six groups, and the button that opens the password sheet.
#pragma once

#include <QWidget>

class LoadFailedView;
class ProfileWindowViewModel;
class QStackedWidget;
class SheetPresenter;

class SettingsProfileDetailView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsProfileDetailView(ProfileWindowViewModel *window, QWidget *parent = nullptr);

    SheetPresenter *passwordSheet() const { return m_passwordSheet; }

private:
    QWidget *buildGroups();
    void showState();
    void openPasswordSheet();

    ProfileWindowViewModel *m_window;
    QStackedWidget *m_states;
    LoadFailedView *m_failed = nullptr;
    SheetPresenter *m_passwordSheet;
};
