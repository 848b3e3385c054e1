// Step three's CRM table: the CRM header above the approved investors (at most 500 points of
// rows), or, with none approved, the invitation to search investors by hand. A row opens the
// investor's detail sheet. The logic is CRMTableViewModel's.
#pragma once

#include <QWidget>

class CRMResultModel;
class CRMResultRowDelegate;
class CRMTableViewModel;
class DashboardViewModel;
class QListView;
class QStackedWidget;

class CRMTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumListHeight = 500;

    explicit CRMTableView(DashboardViewModel *dashboard, QWidget *parent = nullptr);
    // The view model is the view's own.
    CRMTableView(CRMTableViewModel *viewModel, QWidget *parent = nullptr);

    CRMTableViewModel *viewModel() const { return m_viewModel; }
    QListView *list() const { return m_list; }
    QWidget *currentContent() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEmptyState();
    void refresh();
    void loadPhotos();
    void openDetail(int row);

    CRMTableViewModel *m_viewModel;
    QStackedWidget *m_content = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_empty = nullptr;
    CRMResultModel *m_model = nullptr;
    CRMResultRowDelegate *m_delegate = nullptr;
};
