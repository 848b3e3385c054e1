// The popover of the "Name & Type" column: name terms and the two investor-type switches,
// with Clear and Apply. The state is the model's.
#pragma once

#include "features/search/ColumnFilterActions.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class TermChipStrip;
class TermSearchRow;

class InvestorTypeFilterPopover : public QWidget
{
    Q_OBJECT
public:
    InvestorTypeFilterPopover(QString title, ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply,
                              QWidget *parent = nullptr);

Q_SIGNALS:
    void closeRequested();

private:
    void refresh();

    QPointer<ExploreInvestorsViewModel> m_model;
    ColumnFilterActions::ApplyAction m_onApply;
    TermSearchRow *m_search;
    TermChipStrip *m_chips;
    QPushButton *m_individualAngel;
    QPushButton *m_investmentPartner;
};
