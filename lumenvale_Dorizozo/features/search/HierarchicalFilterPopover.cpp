#include "features/search/HierarchicalFilterPopover.h"

#include "features/search/FilterPopoverParts.h"
#include "models/Palette.h"
#include "ui/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QScrollArea *treeScrollArea(QVBoxLayout **rows)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("treeRows"));
    content->setStyleSheet(QStringLiteral("#treeRows { background: #FFFFFF; }"));
    *rows = new QVBoxLayout(content);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(4);
    scroll->setWidget(content);
    return scroll;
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

    auto *header = new QHBoxLayout;
    header->addWidget(FilterPopoverParts::caption(m_title, Palette::inkBlack(), 13, true));
    header->addStretch(1);
    QPushButton *close = FilterPopoverParts::iconButton(QStringLiteral("xmark"), Palette::textSecondary());
    close->setObjectName(QStringLiteral("closeButton"));
    header->addWidget(close);
    stack->addLayout(header);
    stack->addSpacing(16);

    if (isLocation()) {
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
    QScrollArea *parents = treeScrollArea(&m_parentRows);
    parents->setObjectName(QStringLiteral("parentList"));
    parents->setFixedSize(220, 400);
    parentColumn->addWidget(parents);
    treeRow->addLayout(parentColumn);
    auto *divider = new QFrame;
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #DADADA; border: none;"));
    treeRow->addWidget(divider);
    auto *children = new QWidget;
    children->setObjectName(QStringLiteral("childColumn"));
    children->setFixedWidth(220);
    m_childColumn = new QVBoxLayout(children);
    m_childColumn->setContentsMargins(0, 0, 0, 0);
    m_childColumn->setSpacing(8);
    treeRow->addWidget(children);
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
    if (m_model)
        connect(m_model, &ExploreInvestorsViewModel::filtersChanged, this, &HierarchicalFilterPopover::rebuild);
    rebuild();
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
    FilterPopoverParts::clearLayout(m_parentRows);
    for (qsizetype position = 0; position < tree.size(); ++position) {
        const HierarchicalFilter &node = tree.at(position);
        QPushButton *row = FilterPopoverParts::checkRow(node.name);
        row->setObjectName(QStringLiteral("parentRow"));
        row->setProperty("listed", m_listedParent == node.id);
        if (node.children) {
            row->setLayoutDirection(Qt::LeftToRight);
            auto *chevronLayout = new QHBoxLayout(row);
            chevronLayout->setContentsMargins(0, 0, 8, 0);
            chevronLayout->addStretch(1);
            auto *chevron = new QLabel(row);
            chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.right"), QSize(12, 12), Palette::textSecondary(), devicePixelRatioF()));
            chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
            chevronLayout->addWidget(chevron);
        }
        FilterPopoverParts::setCheckState(row, ColumnFilterActions::parentCheckState(node));
        connect(row, &QPushButton::clicked, this, [this, position, node] { toggleParent(position, node); });
        m_parentRows->addWidget(row);
    }
    m_parentRows->addStretch(1);
}

void HierarchicalFilterPopover::toggleParent(qsizetype position, const HierarchicalFilter &node)
{
    if (!node.children) {
        if (m_model)
            ColumnFilterActions::toggleChildlessParent(*m_model, m_title, position);
        return;
    }
    if (m_listedParent == node.id)
        m_listedParent.reset();
    else
        m_listedParent = node.id;
    rebuild();
}

void HierarchicalFilterPopover::rebuildChildren(const QList<HierarchicalFilter> &tree)
{
    FilterPopoverParts::clearLayout(m_childColumn);
    qsizetype parentPosition = -1;
    for (qsizetype position = 0; m_listedParent && position < tree.size(); ++position)
        if (tree.at(position).id == *m_listedParent) {
            parentPosition = position;
            break;
        }
    if (parentPosition < 0 || !tree.at(parentPosition).children) {
        auto *placeholder = FilterPopoverParts::caption(QStringLiteral("Select a category"), Palette::textSecondary(), 13);
        placeholder->setObjectName(QStringLiteral("selectCategoryHint"));
        placeholder->setAlignment(Qt::AlignCenter);
        m_childColumn->addWidget(placeholder, 1);
        return;
    }
    const HierarchicalFilter &parent = tree.at(parentPosition);
    const QList<HierarchicalFilter> children = *parent.children;
    m_childColumn->addWidget(FilterPopoverParts::caption(parent.name, Palette::textSecondary()));
    const bool allSelected = std::all_of(children.cbegin(), children.cend(), [](const HierarchicalFilter &child) { return child.isSelected; });
    QPushButton *selectAll = FilterPopoverParts::filledButton(allSelected ? QStringLiteral("Deselect All") : QStringLiteral("Select All"), Palette::coolGray(), 6, 12, 6);
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    connect(selectAll, &QPushButton::clicked, this, [this, parentPosition, children] {
        if (m_model)
            ColumnFilterActions::toggleAllChildren(*m_model, m_title, parentPosition, children);
    });
    auto *selectAllRow = new QHBoxLayout;
    selectAllRow->addWidget(selectAll);
    selectAllRow->addStretch(1);
    m_childColumn->addLayout(selectAllRow);
    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll = treeScrollArea(&rows);
    scroll->setObjectName(QStringLiteral("childList"));
    for (qsizetype position = 0; position < children.size(); ++position) {
        QPushButton *row = FilterPopoverParts::checkRow(children.at(position).name);
        row->setObjectName(QStringLiteral("childRow"));
        FilterPopoverParts::setCheckState(row, children.at(position).isSelected ? ColumnFilterActions::CheckState::All
                                                                                : ColumnFilterActions::CheckState::None);
        connect(row, &QPushButton::clicked, this, [this, parentPosition, position] {
            if (m_model)
                ColumnFilterActions::toggleChild(*m_model, m_title, parentPosition, position);
        });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    m_childColumn->addWidget(scroll, 1);
}
