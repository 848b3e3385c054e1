// The shortlist's column header row: the selection menu (tick all, untick all, and the rerun and
// delete actions on the ticked rows), the column titles and the fit-score column's filter header.
#pragma once

#include "models/Investor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class InvestorTableScoreFilterHeader;
class InvestorTableViewModel;
class QMenu;
class QToolButton;

class InvestorTableHeaderRow : public QWidget
{
    Q_OBJECT
public:
    explicit InvestorTableHeaderRow(InvestorTableViewModel *viewModel, QWidget *parent = nullptr);

    QToolButton *selectionMenuButton() const { return m_menuButton; }
    QMenu *selectionMenu() const { return m_menu; }
    InvestorTableScoreFilterHeader *scoreHeader() const { return m_scoreHeader; }
    // Fills the menu for the current selection (done each time it opens).
    void rebuildSelectionMenu();
    // The rows the table shows: "Select All" ticks these, and the box is filled once all are ticked.
    void setShownInvestors(const QList<Investor> &shown);

Q_SIGNALS:
    // The bulk actions; the screen asks before a rerun starts research.
    void rerunRequested();
    void deleteRequested();

private:
    void refresh();

    QPointer<InvestorTableViewModel> m_viewModel;
    QList<Investor> m_shown;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    InvestorTableScoreFilterHeader *m_scoreHeader;
};
