/*
 * Builds the header cell out of HeaderParts and keeps it in step with the model: the badge follows
 * filtersChanged, the icon and bar follow activeFiltersChanged, and the dimming follows
 * scoreSortChanged. A click on the icon shows the popover, whose content is chosen by the filter
 * type. Apply comes back through handleApply. Without a model the header still draws, with a count
 * of zero and no active mark.
 */
#include "features/search/ColumnHeaderWithFilter.h"

#include "features/search/FilterPopover.h"
#include "features/search/FilterPopoverParts.h"
#include "features/search/HierarchicalFilterPopover.h"
#include "features/search/InvestorTypeFilterPopover.h"
#include "ui/CompatiblePopover.h"
#include "ui/HeaderParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ColumnHeaderWithFilter::ColumnHeaderWithFilter(QString title, int width, Qt::Alignment alignment, ColumnFilterActions::FilterType filterType,
                                               ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_filterType(filterType)
    , m_model(model)
    , m_onApply(std::move(onApply))
{
    setObjectName(QStringLiteral("ColumnHeaderWithFilter"));
    setProperty("title", m_title);
    setFixedWidth(width);
    HeaderParts::Parts parts = HeaderParts::build(this, m_title, width, alignment);
    m_filterButton = parts.filterButton;
    m_badge = parts.badge;
    m_bar = parts.bar;
    m_popover = new CompatiblePopover(this, std::nullopt, [this] { return makePopover(); });
    connect(m_filterButton, &QPushButton::clicked, this, [this] { setShowFilters(true); });
    if (m_model) {
        connect(m_model, &ExploreInvestorsViewModel::filtersChanged, this, &ColumnHeaderWithFilter::refreshBadge);
        connect(m_model, &ExploreInvestorsViewModel::activeFiltersChanged, this, &ColumnHeaderWithFilter::refreshActiveState);
        connect(m_model, &ExploreInvestorsViewModel::scoreSortChanged, this, &ColumnHeaderWithFilter::refreshEnabled);
    }
    // The signals report later changes only, so the first state is drawn here, once the button,
    // badge and bar exist.
    refreshBadge();
    refreshActiveState();
    refreshEnabled();
}

bool ColumnHeaderWithFilter::showFilters() const
{
    return m_popover->isShown();
}

void ColumnHeaderWithFilter::setShowFilters(bool shown)
{
    m_popover->setShown(shown);
}

void ColumnHeaderWithFilter::handleApply()
{
    // The screen's handler runs first, so whatever it changes in the model is part of the active
    // filters computed after it.
    if (m_onApply)
        m_onApply();
    if (m_model)
        m_model->updateActiveFilters(true);
}

QWidget *ColumnHeaderWithFilter::makePopover()
{
    using ColumnFilterActions::FilterType;
    // Both callbacks hold a guarded pointer: one that arrives after the header is destroyed does
    // nothing.
    const auto apply = [self = QPointer<ColumnHeaderWithFilter>(this)] {
        if (self)
            self->handleApply();
    };
    const auto close = [self = QPointer<ColumnHeaderWithFilter>(this)] {
        if (self)
            self->setShowFilters(false);
    };
    switch (m_filterType) {
    case FilterType::Standard: {
        auto *popover = new FilterPopover(m_title, m_model, apply);
        connect(popover, &FilterPopover::closeRequested, this, close);
        return popover;
    }
    case FilterType::Hierarchical: {
        auto *popover = new HierarchicalFilterPopover(m_title, m_model, apply);
        connect(popover, &HierarchicalFilterPopover::closeRequested, this, close);
        return popover;
    }
    // Leaves the switch for the code below, which also gives the function a result for a value
    // outside the enum.
    case FilterType::InvestorType:
        break;
    }
    auto *popover = new InvestorTypeFilterPopover(m_title, m_model, apply);
    connect(popover, &InvestorTypeFilterPopover::closeRequested, this, close);
    return popover;
}

void ColumnHeaderWithFilter::refreshBadge()
{
    const int count = m_model ? ColumnFilterActions::activeFilterCount(*m_model, m_title, m_filterType) : 0;
    HeaderParts::setBadge(m_badge, count);
}

void ColumnHeaderWithFilter::refreshActiveState()
{
    // The lookup goes by title, so m_title must equal the text the model lists for this column
    // exactly.
    HeaderParts::setActive(m_filterButton, m_bar, m_model && m_model->activeFilters().contains(m_title), HeaderParts::systemGray());
}

void ColumnHeaderWithFilter::refreshEnabled()
{
    // A score sort takes the column filters out of use: the icon stops taking clicks until the
    // sort ends. setShowFilters itself does not check for it.
    const bool scoreSort = m_model && m_model->isScoreSortActive();
    HeaderParts::setDimmed(this, scoreSort);
    m_filterButton->setEnabled(!scoreSort);
}
