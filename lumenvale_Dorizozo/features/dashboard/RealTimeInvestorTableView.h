// Step one's live investor table: the investor header above a list of at most 500 points of
// the dashboard search's visible investors (five placeholders while a load with no row to show
// yet goes on, and why no row shows once the loads have ended). The list
// asks its view model for the next page when its last row comes into view; activating a row
// opens the investor's LinkedIn page.
#pragma once

#include <QWidget>

class DashboardInvestorTableModel;
class LoadFailedView;
class QLabel;
class QListView;
class RealTimeInvestorTableViewModel;

class RealTimeInvestorTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumListHeight = 500;

    // The view model is the view's own.
    explicit RealTimeInvestorTableView(RealTimeInvestorTableViewModel *viewModel, QWidget *parent = nullptr);

    RealTimeInvestorTableViewModel *viewModel() const { return m_viewModel; }
    QListView *list() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshRows();
    void refreshMatches();
    void reportLastVisibleRow();

    RealTimeInvestorTableViewModel *m_viewModel;
    DashboardInvestorTableModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_emptyText = nullptr;
    LoadFailedView *m_loadFailed = nullptr;
    bool m_appeared = false;
};
