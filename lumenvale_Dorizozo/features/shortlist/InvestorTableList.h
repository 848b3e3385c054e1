// The shortlist's table area: a rule, then the list (pinned column header over the painted rows,
// scrolling both ways together), the "Ready to Research" state or the "No investors here yet"
// state. The queued placeholders' names are looked up for the rows in sight.
#pragma once

#include "features/shortlist/ShortlistStates.h"

#include <QWidget>

class InvestorTableDelegate;
class InvestorTableHeaderRow;
class ShortlistTableModel;
class InvestorTableViewModel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QueuedInvestorNames;

class InvestorTableList : public QWidget
{
    Q_OBJECT
public:
    InvestorTableList(InvestorTableViewModel *viewModel, ShortlistTableModel &model, QueuedInvestorNames &names, QWidget *parent = nullptr);
    ~InvestorTableList() override;

    void setContent(ShortlistStates::TableContent content);
    ShortlistStates::TableContent content() const { return m_content; }
    QListView *listView() const { return m_list; }
    InvestorTableHeaderRow *headerRow() const { return m_header; }
    InvestorTableDelegate *delegate() const { return m_delegate; }

private:
    QWidget *listPage();
    QWidget *readyToResearchView();
    QWidget *emptyStateView();
    void requestVisibleNames();
    void followQueuedRows();

    ShortlistTableModel &m_model;
    QueuedInvestorNames &m_names;
    QStackedWidget *m_stack;
    InvestorTableHeaderRow *m_header = nullptr;
    QScrollArea *m_headerScroll = nullptr;
    QListView *m_list = nullptr;
    InvestorTableDelegate *m_delegate = nullptr;
    ShortlistStates::TableContent m_content = ShortlistStates::TableContent::Empty;
    bool m_animating = false;
};
