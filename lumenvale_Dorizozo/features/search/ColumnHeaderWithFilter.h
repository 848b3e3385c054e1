// The header cell of a filterable column: the title, a filter icon that shows whether the
// column's filter is in force, a badge counting the choices made, an accent bar under an
// active column, and the column's filter popover, which the icon opens.
#pragma once

#include "features/search/ColumnFilterActions.h"

#include <QPointer>
#include <QWidget>

class CompatiblePopover;
class QLabel;
class QPushButton;

class ColumnHeaderWithFilter : public QWidget
{
    Q_OBJECT
public:
    // onApply is the screen's handler for the column; Apply and Clear run it, then the model
    // recomputes its active filters.
    ColumnHeaderWithFilter(QString title, int width, Qt::Alignment alignment, ColumnFilterActions::FilterType filterType,
                           ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply, QWidget *parent = nullptr);

    bool showFilters() const;
    void setShowFilters(bool shown);
    CompatiblePopover *popover() const { return m_popover; }
    void handleApply();

private:
    QWidget *makePopover();
    void refreshBadge();
    void refreshActiveState();
    void refreshEnabled();

    QString m_title;
    ColumnFilterActions::FilterType m_filterType;
    QPointer<ExploreInvestorsViewModel> m_model;
    ColumnFilterActions::ApplyAction m_onApply;
    QPushButton *m_filterButton;
    QLabel *m_badge;
    QWidget *m_bar;
    CompatiblePopover *m_popover;
};
