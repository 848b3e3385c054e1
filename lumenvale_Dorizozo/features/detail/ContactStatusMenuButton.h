// The detail sheet's outreach-status control: the current status with its coloured dot (a
// spinner while an update runs) opening a menu of every status in two sections; the exact
// stored value carries the check mark.
#pragma once

#include <QPushButton>

class InvestorDetailViewModel;
class QLabel;
class QMenu;
class QStackedWidget;

class ContactStatusMenuButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ContactStatusMenuButton(InvestorDetailViewModel *viewModel, QWidget *parent = nullptr);

    QMenu *statusMenu() const { return m_menu; }

private:
    void refresh();

    InvestorDetailViewModel *m_viewModel;
    QMenu *m_menu;
    QStackedWidget *m_indicator;
    QLabel *m_dot;
    QLabel *m_text;
};
