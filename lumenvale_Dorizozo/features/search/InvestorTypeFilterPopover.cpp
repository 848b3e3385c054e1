#include "features/search/InvestorTypeFilterPopover.h"

#include "features/search/FilterPopoverParts.h"
#include "models/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InvestorTypeFilterPopover::InvestorTypeFilterPopover(QString title, ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_onApply(std::move(onApply))
    , m_search(new TermSearchRow(QStringLiteral("Search and add specific names...")))
    , m_chips(new TermChipStrip(Palette::silverGray()))
    , m_individualAngel(FilterPopoverParts::checkRow(QStringLiteral("Individual Angel")))
    , m_investmentPartner(FilterPopoverParts::checkRow(QStringLiteral("Investment Partner")))
{
    using namespace ColumnFilterActions;
    setObjectName(QStringLiteral("InvestorTypeFilterPopover"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *stack = nullptr;
    outer->addWidget(FilterPopoverParts::card(this, 350, 12, &stack, 12));

    QPushButton *close = nullptr;
    stack->addLayout(FilterPopoverParts::titleRow(title, &close));
    stack->addSpacing(8);
    stack->addWidget(FilterPopoverParts::caption(QStringLiteral("Search & Add Specific Names"), Palette::textSecondary()));
    stack->addWidget(m_search);
    stack->addWidget(m_chips);
    stack->addSpacing(8);
    stack->addWidget(FilterPopoverParts::caption(QStringLiteral("Filter by Investor Type"), Palette::textSecondary()));
    m_individualAngel->setObjectName(QStringLiteral("individualAngelRow"));
    m_investmentPartner->setObjectName(QStringLiteral("investmentPartnerRow"));
    stack->addSpacing(8);
    stack->addWidget(m_individualAngel);
    stack->addWidget(m_investmentPartner);
    stack->addSpacing(8);
    stack->addStretch(1);
    auto *buttons = new QHBoxLayout;
    QPushButton *clear = FilterPopoverParts::filledButton(QStringLiteral("Clear"), Palette::coolGray(), 6, 8, 8);
    clear->setObjectName(QStringLiteral("clearButton"));
    QPushButton *apply = FilterPopoverParts::filledButton(QStringLiteral("Apply"), Palette::accentOrange(), 6, 8, 8);
    apply->setObjectName(QStringLiteral("applyButton"));
    buttons->addWidget(clear, 1);
    buttons->addWidget(apply, 1);
    stack->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &InvestorTypeFilterPopover::closeRequested);
    connect(m_search, &TermSearchRow::addRequested, this, [this](const QString &text) {
        if (m_model && addTerm(*m_model, nameColumn, text))
            m_search->field()->clear();
    });
    connect(m_chips, &TermChipStrip::removeRequested, this, [this](const QString &term) {
        if (m_model)
            removeTerm(*m_model, nameColumn, term);
    });
    connect(m_individualAngel, &QPushButton::clicked, this, [this] {
        if (m_model)
            setInvestorTypes(*m_model, !m_model->filters().isIndividualAngelSelected, m_model->filters().isInvestmentPartnerSelected);
    });
    connect(m_investmentPartner, &QPushButton::clicked, this, [this] {
        if (m_model)
            setInvestorTypes(*m_model, m_model->filters().isIndividualAngelSelected, !m_model->filters().isInvestmentPartnerSelected);
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_search->field()->clear();
        if (m_model)
            clearTypeFilter(*m_model, m_onApply);
        Q_EMIT closeRequested();
    });
    connect(apply, &QPushButton::clicked, this, [this] {
        if (m_model)
            applyTypeFilter(*m_model, m_onApply);
        Q_EMIT closeRequested();
    });
    if (m_model)
        connect(m_model, &ExploreInvestorsViewModel::filtersChanged, this, &InvestorTypeFilterPopover::refresh);
    refresh();
}

void InvestorTypeFilterPopover::refresh()
{
    if (!m_model)
        return;
    using ColumnFilterActions::CheckState;
    const SavedFilterState &filters = m_model->filters();
    m_chips->setTerms(filters.activeSearchNameFilters);
    FilterPopoverParts::setCheckState(m_individualAngel, filters.isIndividualAngelSelected ? CheckState::All : CheckState::None);
    FilterPopoverParts::setCheckState(m_investmentPartner, filters.isInvestmentPartnerSelected ? CheckState::All : CheckState::None);
}
