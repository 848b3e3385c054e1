// The popover of a column whose filter is a flat value list: free search terms, the values as
// check rows narrowed by the search text, and Clear and Apply. The state is the model's.
#pragma once

#include "features/search/ColumnFilterActions.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TermChipStrip;
class TermSearchRow;

class FilterPopover : public QWidget
{
    Q_OBJECT
public:
    FilterPopover(QString title, ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply, QWidget *parent = nullptr);

Q_SIGNALS:
    void closeRequested();

private:
    void rebuildValueRows();

    QString m_title;
    QPointer<ExploreInvestorsViewModel> m_model;
    ColumnFilterActions::ApplyAction m_onApply;
    TermSearchRow *m_search;
    TermChipStrip *m_chips;
    QVBoxLayout *m_valueRows;
};
