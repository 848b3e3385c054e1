/*
 * Draws the fit-score header and opens its popover. Both model signals lead to refresh, which
 * works out the title, icon, bar, badge and enabled state together, so the order in which the
 * signals arrive does not matter.
 */
#include "features/search/ColumnHeaderWithScoreFilter.h"

#include "features/search/ScoreFilterPopover.h"
#include "models/Palette.h"
#include "ui/CompatiblePopover.h"
#include "ui/HeaderParts.h"

#include <QLabel>
#include <QPushButton>

ColumnHeaderWithScoreFilter::ColumnHeaderWithScoreFilter(ExploreInvestorsViewModel *model, QString title, int width, Qt::Alignment alignment,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ColumnHeaderWithScoreFilter"));
    setFixedWidth(width);
    HeaderParts::Parts parts = HeaderParts::build(this, title, width, alignment);
    m_title = parts.title;
    m_filterButton = parts.filterButton;
    m_badge = parts.badge;
    m_bar = parts.bar;
    m_popover = new CompatiblePopover(this, std::nullopt, [this] {
        auto *popover = new ScoreFilterPopover(m_model);
        // The guarded pointer turns a close request that outlives the header into nothing.
        connect(popover, &ScoreFilterPopover::closeRequested, this, [self = QPointer<ColumnHeaderWithScoreFilter>(this)] {
            if (self)
                self->m_popover->setShown(false);
        });
        return popover;
    });
    connect(m_filterButton, &QPushButton::clicked, this, &ColumnHeaderWithScoreFilter::openFilter);
    if (m_model) {
        connect(m_model, &ExploreInvestorsViewModel::scoreSortChanged, this, &ColumnHeaderWithScoreFilter::refresh);
        connect(m_model, &ExploreInvestorsViewModel::hasInvestorFitScoresChanged, this, &ColumnHeaderWithScoreFilter::refresh);
    }
    refresh();
}

bool ColumnHeaderWithScoreFilter::showFilters() const
{
    return m_popover->isShown();
}

void ColumnHeaderWithScoreFilter::openFilter()
{
    // The button is disabled without scores anyway; this check covers callers of the public
    // method.
    if (m_model && m_model->hasInvestorFitScores())
        m_popover->setShown(true);
}

void ColumnHeaderWithScoreFilter::refresh()
{
    const bool hasScores = m_model && m_model->hasInvestorFitScores();
    const bool active = m_model && m_model->isScoreSortActive();
    // Missing scores win over an active sort: with both, the title takes systemGray(0.5) and not
    // the orange, while the bar is still told that the sort is active.
    const QColor colour = !hasScores ? HeaderParts::systemGray(0.5) : active ? Palette::accentOrange() : HeaderParts::systemGray();
    // HexArgb keeps the alpha part of the colour, which the plain name() would drop.
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    HeaderParts::setActive(m_filterButton, m_bar, active, colour);
    HeaderParts::setBadge(m_badge, m_model ? ScoreFilterChoice::activeFilterCount(*m_model) : 0);
    m_filterButton->setEnabled(hasScores);
}
