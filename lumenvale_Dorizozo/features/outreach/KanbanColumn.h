// One status column of the outreach board: its title with the count badge over a list of
// investor cards (a list view over the column's model, drawn by the card delegate) that takes
// dropped cards.
#pragma once

#include "features/outreach/InvestorProfile.h"

#include <QWidget>

class BoardColumnModel;
class InvestorCardDelegate;
class QLabel;
class QListView;

class KanbanColumn : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnWidth = 300;

    KanbanColumn(BoardColumnModel *model, InvestorCardDelegate *delegate, QWidget *parent = nullptr);

    BoardColumnModel *model() const { return m_model; }
    QListView *list() const { return m_list; }

Q_SIGNALS:
    void investorSelected(const InvestorProfile &investor);

private:
    void refreshCount();

    BoardColumnModel *m_model;
    QListView *m_list;
    QLabel *m_count;
};
