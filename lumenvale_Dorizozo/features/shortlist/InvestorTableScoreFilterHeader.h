// The header cell of the shortlist's fit-score column: its title, a filter button that opens the
// fit-score popover, a badge counting the active score settings and an accent bar while the
// score sort is on.
#pragma once

#include "features/shortlist/InvestorTableViewModel.h"

#include <QPointer>
#include <QWidget>

class CompatiblePopover;
class QLabel;
class QPushButton;

class InvestorTableScoreFilterHeader : public QWidget
{
    Q_OBJECT
public:
    InvestorTableScoreFilterHeader(InvestorTableViewModel *viewModel, const QString &title, int width, Qt::Alignment alignment,
                                   QWidget *parent = nullptr);

    // One for a sort order, one for a threshold with a comparison.
    static int activeScoreFilterCount(const InvestorTableViewModel &viewModel);
    bool showFilters() const;
    void setShowFilters(bool show);
    CompatiblePopover *popover() const { return m_popover; }

private:
    void refresh();

    QPointer<InvestorTableViewModel> m_viewModel;
    QLabel *m_title = nullptr;
    QPushButton *m_filterButton = nullptr;
    QLabel *m_badge = nullptr;
    QWidget *m_bar = nullptr;
    CompatiblePopover *m_popover = nullptr;
};
