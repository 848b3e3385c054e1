// Step two's short list. While the list is prepared it looks like step one's table (placeholders
// for rows still to come, "Ready to load investors", "Failed to load investors"); once research
// is ready, running or done it shows one research row per step-two investor, or, with none, a
// text that tells the founder how to choose them. The logic and the loaders are ShortListViewModel's.
#pragma once

#include "ui/NavigationPresence.h"

#include <QWidget>

class DashboardViewModel;
class InvestorTableHeader;
class DashboardInvestorTableModel;
class QListView;
class QStackedWidget;
class ShortListModel;
class ShortListViewModel;
class EmptyStateView;
class LoadFailedView;

class ShortListView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumListHeight = 500;

    explicit ShortListView(DashboardViewModel *dashboard, QWidget *parent = nullptr);

    ShortListViewModel *viewModel() const { return m_viewModel; }
    QListView *preparationList() const { return m_preparationList; }
    QListView *researchList() const { return m_researchList; }
    QWidget *currentContent() const;
    // The text shown in place of the research rows before research has any: what to do, or,
    // while the high-match investors are still being counted, that they are.
    static QString noResearchRowsText(bool counting);

Q_SIGNALS:
    // The founder pressed Retry on the list that could not be loaded.
    void retryRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void refreshPreparation();
    void refreshResearch();
    // The step's empty state in place of the rows and their headers.
    void showNothingToResearch(bool counting);

    ShortListViewModel *m_viewModel;
    InvestorTableHeader *m_investorHeader = nullptr;
    InvestorTableHeader *m_researchHeader = nullptr;
    QStackedWidget *m_content = nullptr;
    QListView *m_preparationList = nullptr;
    QListView *m_researchList = nullptr;
    EmptyStateView *m_ready = nullptr;
    LoadFailedView *m_failed = nullptr;
    EmptyStateView *m_nothingToResearch = nullptr;
    DashboardInvestorTableModel *m_preparationModel = nullptr;
    ShortListModel *m_researchModel = nullptr;
    NavigationPresence m_presence;
};
