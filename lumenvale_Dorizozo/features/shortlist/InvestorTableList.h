// The shortlist's table area: a rule, then the list (pinned column header over the painted rows,
// scrolling both ways together), the state saying that the search or the score threshold hides
// every investor, the "Ready to Research" state or the "No investors here yet" state. The queued
// placeholders' names are looked up for the rows in sight.
#pragma once

#include "features/shortlist/ShortlistStates.h"

#include <QWidget>

class InvestorTableDelegate;
class InvestorTableHeaderRow;
class ShortlistTableModel;
class InvestorTableViewModel;
class PillButton;
class QLabel;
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
    // What the no-match state says, and which of its two ways back it offers.
    void setNoMatch(const QString &message, bool offerClearSearch, bool offerClearScoreFilter);
    ShortlistStates::TableContent content() const { return m_content; }
    QListView *listView() const { return m_list; }
    QScrollArea *headerScroll() const { return m_headerScroll; }
    InvestorTableHeaderRow *headerRow() const { return m_header; }
    InvestorTableDelegate *delegate() const { return m_delegate; }

Q_SIGNALS:
    void clearSearchRequested();
    void clearScoreFilterRequested();

private:
    QWidget *listPage();
    QWidget *noMatchView();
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
    QLabel *m_noMatchText = nullptr;
    PillButton *m_clearSearch = nullptr;
    PillButton *m_clearScoreFilter = nullptr;
    ShortlistStates::TableContent m_content = ShortlistStates::TableContent::Empty;
    bool m_animating = false;
};
