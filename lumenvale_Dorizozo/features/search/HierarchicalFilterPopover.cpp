#include "features/search/HierarchicalFilterPopover.h"

#include "features/search/FilterPopoverParts.h"
#include "models/Palette.h"
#include "ui/TickList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TickList *treeList(const QString &name, QWidget *parent)
{
    TickList::Look look;
    look.rowStyleSheet = QStringLiteral("QPushButton { color: #111827; text-align: left; border: none; background: transparent; padding: 4px 8px; }"
                                        "QPushButton[highlighted=\"true\"] { background: #E5E5E5; border-radius: 6px; }");
    look.emptyBoxColor = QColor(0x8E, 0x8E, 0x93);
    look.chevronColor = Palette::textSecondary();
    // The padding, the box and the room after it.
    look.tickZone = 8 + 16 + 6;
    auto *list = new TickList(look, parent);
    list->setObjectName(name);
    return list;
}

TickList::Tick tickOf(ColumnFilterActions::CheckState state)
{
    switch (state) {
    case ColumnFilterActions::CheckState::All:
        return TickList::Tick::All;
    case ColumnFilterActions::CheckState::Partial:
        return TickList::Tick::Partial;
    case ColumnFilterActions::CheckState::None:
        break;
    }
    return TickList::Tick::None;
}

} // namespace

HierarchicalFilterPopover::HierarchicalFilterPopover(QString title, ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_model(model)
    , m_onApply(std::move(onApply))
{
    using namespace ColumnFilterActions;
    setObjectName(QStringLiteral("HierarchicalFilterPopover"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *stack = nullptr;
    outer->addWidget(FilterPopoverParts::card(this, 500, 12, &stack, 0));

    QPushButton *close = nullptr;
    stack->addLayout(FilterPopoverParts::titleRow(m_title, &close));
    stack->addSpacing(16);

    if (isLocation()) {
        // The filter reads the investor's own location and that of the investor's company alike.
        QLabel *scope = FilterPopoverParts::caption(QStringLiteral("Matches where the investor or the investor's company is based."),
                                                    Palette::textSecondary());
        scope->setObjectName(QStringLiteral("locationScope"));
        scope->setWordWrap(true);
        stack->addWidget(scope);
        stack->addSpacing(12);
        m_search = new TermSearchRow(QStringLiteral("Search for city, country, or continent..."));
        m_chips = new TermChipStrip(Palette::coolGray());
        stack->addWidget(FilterPopoverParts::caption(QStringLiteral("Search & Add Specific Locations"), Palette::textSecondary()));
        stack->addSpacing(8);
        stack->addWidget(m_search);
        stack->addSpacing(8);
        stack->addWidget(m_chips);
        stack->addSpacing(16);
        if (m_model)
            m_search->field()->setText(m_model->filters().locationSearchQuery);
        connect(m_search, &TermSearchRow::addRequested, this, [this](const QString &text) {
            if (m_model && addTerm(*m_model, locationColumn, text))
                m_search->field()->clear();
        });
        connect(m_chips, &TermChipStrip::removeRequested, this, [this](const QString &term) {
            if (m_model)
                removeTerm(*m_model, locationColumn, term);
        });
    }

    auto *treeRow = new QHBoxLayout;
    treeRow->setSpacing(16);
    auto *parentColumn = new QVBoxLayout;
    parentColumn->setSpacing(8);
    parentColumn->addWidget(FilterPopoverParts::caption(QStringLiteral("Main Categories"), Palette::textSecondary()));
    m_parentList = treeList(QStringLiteral("parentList"), this);
    m_parentList->setFixedSize(220, 400);
    parentColumn->addWidget(m_parentList);
    treeRow->addLayout(parentColumn);
    auto *divider = new QFrame;
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #DADADA; border: none;"));
    treeRow->addWidget(divider);
    treeRow->addWidget(childColumn());
    stack->addLayout(treeRow);
    stack->addSpacing(16);

    auto *footer = new QHBoxLayout;
    QPushButton *clear = FilterPopoverParts::filledButton(QStringLiteral("Clear"), Palette::coolGray(), 6, 16, 8);
    clear->setObjectName(QStringLiteral("clearButton"));
    QPushButton *apply = FilterPopoverParts::filledButton(QStringLiteral("Apply"), Palette::accentOrange(), 6, 16, 8);
    apply->setObjectName(QStringLiteral("applyButton"));
    footer->addWidget(clear);
    footer->addStretch(1);
    footer->addWidget(apply);
    stack->addLayout(footer);

    connect(close, &QPushButton::clicked, this, &HierarchicalFilterPopover::closeRequested);
    connect(clear, &QPushButton::clicked, this, [this] {
        if (m_search)
            m_search->field()->clear();
        if (m_model)
            clearTreeFilter(*m_model, m_title, m_onApply);
        Q_EMIT closeRequested();
    });
    connect(apply, &QPushButton::clicked, this, [this] {
        if (m_model)
            applyTreeFilter(*m_model, m_title, m_onApply);
        Q_EMIT closeRequested();
    });
    connect(m_parentList, &TickList::rowClicked, this, &HierarchicalFilterPopover::toggleParent);
    connect(m_parentList, &TickList::tickClicked, this, &HierarchicalFilterPopover::toggleWholeParent);
    connect(m_childList, &TickList::rowClicked, this, &HierarchicalFilterPopover::toggleChild);
    connect(m_selectAll, &QPushButton::clicked, this, &HierarchicalFilterPopover::toggleAllChildren);
    if (m_model)
        connect(m_model, &ExploreInvestorsViewModel::filtersChanged, this, &HierarchicalFilterPopover::rebuild);
    rebuild();
}

QWidget *HierarchicalFilterPopover::childColumn()
{
    auto *children = new QWidget;
    children->setObjectName(QStringLiteral("childColumn"));
    children->setFixedWidth(220);
    auto *column = new QVBoxLayout(children);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_childCaption = FilterPopoverParts::caption(QString(), Palette::textSecondary());
    column->addWidget(m_childCaption);
    m_selectAll = FilterPopoverParts::filledButton(QStringLiteral("Select All"), Palette::coolGray(), 6, 12, 6);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    column->addWidget(m_selectAll, 0, Qt::AlignLeft);
    m_childList = treeList(QStringLiteral("childList"), children);
    column->addWidget(m_childList, 1);
    m_selectCategoryHint = FilterPopoverParts::caption(QStringLiteral("Select a category"), Palette::textSecondary(), 13);
    m_selectCategoryHint->setObjectName(QStringLiteral("selectCategoryHint"));
    m_selectCategoryHint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_selectCategoryHint, 1);
    return children;
}

HierarchicalFilterPopover::~HierarchicalFilterPopover()
{
    if (!m_model || !m_search)
        return;
    disconnect(m_model, nullptr, this, nullptr);
    ColumnFilterActions::setStoredSearchText(*m_model, m_title, m_search->field()->text());
}

void HierarchicalFilterPopover::rebuild()
{
    if (!m_model)
        return;
    const QList<HierarchicalFilter> tree = ColumnFilterActions::tree(*m_model, m_title);
    if (m_chips)
        m_chips->setTerms(m_model->filters().activeSearchLocationFilters);
    rebuildParents(tree);
    rebuildChildren(tree);
}

void HierarchicalFilterPopover::rebuildParents(const QList<HierarchicalFilter> &tree)
{
    QList<TickList::Row> rows;
    rows.reserve(tree.size());
    for (const HierarchicalFilter &node : tree)
        rows.append({node.name, QStringLiteral("parentRow"), tickOf(ColumnFilterActions::parentCheckState(node)), m_listedParent == node.id,
                     node.children.has_value()});
    m_parentList->setRows(rows);
}

qsizetype HierarchicalFilterPopover::listedParentPosition(const QList<HierarchicalFilter> &tree) const
{
    for (qsizetype position = 0; m_listedParent && position < tree.size(); ++position)
        if (tree.at(position).id == *m_listedParent)
            return position;
    return -1;
}

void HierarchicalFilterPopover::toggleParent(qsizetype position)
{
    if (!m_model)
        return;
    const QList<HierarchicalFilter> tree = ColumnFilterActions::tree(*m_model, m_title);
    if (position >= tree.size())
        return;
    const HierarchicalFilter &node = tree.at(position);
    if (!node.children) {
        ColumnFilterActions::toggleChildlessParent(*m_model, m_title, position);
        return;
    }
    if (m_listedParent == node.id)
        m_listedParent.reset();
    else
        m_listedParent = node.id;
    rebuild();
}

void HierarchicalFilterPopover::toggleWholeParent(qsizetype position)
{
    if (!m_model)
        return;
    const QList<HierarchicalFilter> tree = ColumnFilterActions::tree(*m_model, m_title);
    if (position < tree.size() && tree.at(position).children)
        ColumnFilterActions::toggleAllChildren(*m_model, m_title, position, *tree.at(position).children);
}

void HierarchicalFilterPopover::toggleChild(qsizetype position)
{
    if (!m_model)
        return;
    const qsizetype parentPosition = listedParentPosition(ColumnFilterActions::tree(*m_model, m_title));
    if (parentPosition >= 0)
        ColumnFilterActions::toggleChild(*m_model, m_title, parentPosition, position);
}

void HierarchicalFilterPopover::toggleAllChildren()
{
    if (!m_model)
        return;
    const QList<HierarchicalFilter> tree = ColumnFilterActions::tree(*m_model, m_title);
    const qsizetype parentPosition = listedParentPosition(tree);
    if (parentPosition >= 0 && tree.at(parentPosition).children)
        ColumnFilterActions::toggleAllChildren(*m_model, m_title, parentPosition, *tree.at(parentPosition).children);
}

void HierarchicalFilterPopover::rebuildChildren(const QList<HierarchicalFilter> &tree)
{
    const qsizetype parentPosition = listedParentPosition(tree);
    const bool listed = parentPosition >= 0 && tree.at(parentPosition).children;
    m_childCaption->setVisible(listed);
    m_selectAll->setVisible(listed);
    m_childList->setVisible(listed);
    m_selectCategoryHint->setVisible(!listed);
    if (!listed) {
        m_childList->setRows({});
        return;
    }
    const HierarchicalFilter &parent = tree.at(parentPosition);
    const QList<HierarchicalFilter> &children = *parent.children;
    m_childCaption->setText(parent.name);
    const bool allSelected = std::all_of(children.cbegin(), children.cend(), [](const HierarchicalFilter &child) { return child.isSelected; });
    m_selectAll->setText(allSelected ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    QList<TickList::Row> rows;
    rows.reserve(children.size());
    for (const HierarchicalFilter &child : children)
        rows.append({child.name, QStringLiteral("childRow"), child.isSelected ? TickList::Tick::All : TickList::Tick::None});
    m_childList->setRows(rows);
}
