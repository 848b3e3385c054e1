/*
 * Builds the popover that edits one column's value filter, with the title telling
 * ColumnFilterActions which column is meant. Adding or removing a term and ticking a value go
 * straight to the model through those actions, and the model's filtersChanged signal brings the
 * chips and rows up to date again. Apply and Clear also pass on the onApply callback, then ask to
 * be closed. The model may be null, so each handler checks it before use.
 */
#include "features/search/FilterPopover.h"

#include "features/search/FilterPopoverParts.h"
#include "models/Palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

FilterPopover::FilterPopover(QString title, ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_model(model)
    , m_onApply(std::move(onApply))
    , m_search(new TermSearchRow(QStringLiteral("Search and add specific terms...")))
    , m_chips(new TermChipStrip(Palette::coolGray()))
{
    setObjectName(QStringLiteral("FilterPopover"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The card helper hands back its inner layout through this pointer; the rows below are added
    // to that layout, not to the outer one.
    QVBoxLayout *stack = nullptr;
    outer->addWidget(FilterPopoverParts::card(this, 400, 8, &stack, 12));

    QPushButton *close = nullptr;
    stack->addLayout(FilterPopoverParts::titleRow(m_title, &close));
    stack->addSpacing(8);
    stack->addWidget(FilterPopoverParts::caption(QStringLiteral("Search & Add Specific Terms"), Palette::textSecondary()));
    // The search row and the chip strip were created without a parent, and placing them in the
    // layout is what ties them to the widget tree.
    stack->addWidget(m_search);
    stack->addWidget(m_chips);
    stack->addSpacing(8);
    stack->addWidget(FilterPopoverParts::caption(QStringLiteral("Select Existing Values"), Palette::textSecondary()));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("valueList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(150);
    scroll->setMaximumHeight(300);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("valueRows"));
    rows->setStyleSheet(QStringLiteral("#valueRows { background: #FFFFFF; }"));
    m_valueRows = new QVBoxLayout(rows);
    m_valueRows->setContentsMargins(0, 8, 0, 8);
    m_valueRows->setSpacing(8);
    scroll->setWidget(rows);
    stack->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    QPushButton *clear = FilterPopoverParts::filledButton(QStringLiteral("Clear"), Palette::coolGray(), 6, 16, 8);
    clear->setObjectName(QStringLiteral("clearButton"));
    QPushButton *apply = FilterPopoverParts::filledButton(QStringLiteral("Apply"), Palette::accentOrange(), 6, 16, 8);
    apply->setObjectName(QStringLiteral("applyButton"));
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    stack->addLayout(buttons);

    if (m_model) {
        // The stored text is put in before textChanged is connected, so restoring it does not
        // trigger a rebuild; the call at the end of the constructor does the first fill.
        m_search->field()->setText(ColumnFilterActions::storedSearchText(*m_model, m_title));
        connect(m_model, &ExploreInvestorsViewModel::filtersChanged, this, &FilterPopover::rebuildValueRows);
    }
    connect(m_search->field(), &QLineEdit::textChanged, this, &FilterPopover::rebuildValueRows);
    connect(m_search, &TermSearchRow::addRequested, this, [this](const QString &text) {
        if (m_model)
            ColumnFilterActions::addTerm(*m_model, m_title, text);
    });
    connect(m_chips, &TermChipStrip::removeRequested, this, [this](const QString &term) {
        if (m_model)
            ColumnFilterActions::removeTerm(*m_model, m_title, term);
    });
    connect(close, &QPushButton::clicked, this, &FilterPopover::closeRequested);
    connect(clear, &QPushButton::clicked, this, [this] {
        // When the field holds text, clearing it emits textChanged, so the rows are rebuilt once
        // before the model's filter is cleared.
        m_search->field()->clear();
        if (m_model)
            ColumnFilterActions::clearValueFilter(*m_model, m_title, m_onApply);
        Q_EMIT closeRequested();
    });
    connect(apply, &QPushButton::clicked, this, [this] {
        // Text still in the field is handed over too, so a term typed but not yet added reaches
        // the apply action. The close request follows even without a model.
        if (m_model)
            ColumnFilterActions::applyValueFilter(*m_model, m_title, m_search->field()->text(), m_onApply);
        Q_EMIT closeRequested();
    });
    rebuildValueRows();
}

// Refills the chips and value rows from the model's current state, after a filter change as well
// as on each edit of the search text. Without a model the rows are left empty and the chips
// untouched.
void FilterPopover::rebuildValueRows()
{
    FilterPopoverParts::clearLayout(m_valueRows);
    if (!m_model)
        return;
    m_chips->setTerms(ColumnFilterActions::terms(*m_model, m_title));
    // The typed text narrows only the list of existing values; the chips above keep showing the
    // full set of terms.
    const QList<ColumnFilter> shown = ColumnFilterActions::valuesMatching(ColumnFilterActions::values(*m_model, m_title), m_search->field()->text());
    for (const ColumnFilter &value : shown) {
        QPushButton *row = FilterPopoverParts::checkRow(value.value);
        row->setObjectName(QStringLiteral("valueRow"));
        FilterPopoverParts::setCheckState(row, value.isActive ? ColumnFilterActions::CheckState::All : ColumnFilterActions::CheckState::None);
        // The handler keeps a copy of the id because the loop's value is gone by the time of a
        // click, and a row's position shifts as the search text narrows the list.
        connect(row, &QPushButton::clicked, this, [this, id = value.id] {
            if (m_model)
                ColumnFilterActions::toggleValue(*m_model, m_title, id);
        });
        m_valueRows->addWidget(row);
    }
    // The stretch goes in after the last row to take up spare height, so a short list stays at the
    // top instead of spreading out.
    m_valueRows->addStretch(1);
}
