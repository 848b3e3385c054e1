/*
 * Keeps a column header in step with the view model's score settings and opens their editor.
 * scoreSettingsChanged leads to refresh, which redraws title, bar and badge from the model. A
 * click on the filter button goes through setShowFilters, and the popover's closeRequested closes
 * it by the same method. The header stores no settings of its own.
 */
#include "features/shortlist/InvestorTableScoreFilterHeader.h"

#include "features/shortlist/InvestorTableScoreFilterPopover.h"
#include "models/Palette.h"
#include "ui/CompatiblePopover.h"
#include "ui/HeaderParts.h"

#include <QLabel>
#include <QPushButton>

InvestorTableScoreFilterHeader::InvestorTableScoreFilterHeader(InvestorTableViewModel *viewModel, const QString &title, int width,
                                                               Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("InvestorTableScoreFilterHeader"));
    setFixedWidth(width);
    const HeaderParts::Parts parts = HeaderParts::build(this, title, width, alignment);
    m_title = parts.title;
    m_filterButton = parts.filterButton;
    m_badge = parts.badge;
    m_bar = parts.bar;
    // The popover's content is made by this callback, and its constructor copies the model's
    // settings at that moment.
    m_popover = new CompatiblePopover(this, std::nullopt, [this] {
        auto *popover = new InvestorTableScoreFilterPopover(m_viewModel);
        connect(popover, &InvestorTableScoreFilterPopover::closeRequested, this, [self = QPointer<InvestorTableScoreFilterHeader>(this)] {
            if (self)
                self->setShowFilters(false);
        });
        return popover;
    });
    connect(m_filterButton, &QPushButton::clicked, this, [this] { setShowFilters(true); });
    if (m_viewModel)
        connect(m_viewModel, &InvestorTableViewModel::scoreSettingsChanged, this, &InvestorTableScoreFilterHeader::refresh);
    refresh();
}

int InvestorTableScoreFilterHeader::activeScoreFilterCount(const InvestorTableViewModel &viewModel)
{
    // A descending order with a 0.65 threshold and GreaterThan gives 2; with the mode at None the
    // threshold does not count and the result is 1.
    int count = viewModel.scoreSortOrder() != InvestorTableViewModel::ScoreSortOrder::None ? 1 : 0;
    if (viewModel.scoreFilterThreshold() && viewModel.scoreFilterMode() != InvestorTableViewModel::ScoreFilterMode::None)
        ++count;
    return count;
}

bool InvestorTableScoreFilterHeader::showFilters() const
{
    return m_popover->isShown();
}

void InvestorTableScoreFilterHeader::setShowFilters(bool show)
{
    m_popover->setShown(show);
}

void InvestorTableScoreFilterHeader::refresh()
{
    // A model that is gone reads as inactive with a count of 0, so the header falls back to gray.
    const bool active = m_viewModel && m_viewModel->isScoreSortActive();
    const QColor colour = active ? Palette::accentOrange() : Palette::steelGray();
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    HeaderParts::setActive(m_filterButton, m_bar, active, Palette::steelGray());
    HeaderParts::setBadge(m_badge, m_viewModel ? activeScoreFilterCount(*m_viewModel) : 0);
}
