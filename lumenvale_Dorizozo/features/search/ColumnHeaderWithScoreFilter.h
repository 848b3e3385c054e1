// The header of the fit-score column: its title and filter icon follow the model's score sort,
// a badge counts the stored order and threshold, and the icon opens the score popover once
// the founder has any fit score.
#pragma once

#include "features/search/ExploreInvestorsViewModel.h"

#include <QPointer>
#include <QWidget>

class CompatiblePopover;
class QLabel;
class QPushButton;

class ColumnHeaderWithScoreFilter : public QWidget
{
    Q_OBJECT
public:
    ColumnHeaderWithScoreFilter(ExploreInvestorsViewModel *model, QString title, int width, Qt::Alignment alignment,
                                QWidget *parent = nullptr);

    bool showFilters() const;
    CompatiblePopover *popover() const { return m_popover; }
    // Opens the popover, only while the founder has fit scores.
    void openFilter();

private:
    void refresh();

    QPointer<ExploreInvestorsViewModel> m_model;
    QLabel *m_title;
    QPushButton *m_filterButton;
    QLabel *m_badge;
    QWidget *m_bar;
    CompatiblePopover *m_popover;
};
