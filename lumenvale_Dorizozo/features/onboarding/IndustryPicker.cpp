#include "features/onboarding/IndustryPicker.h"

#include "features/onboarding/OnboardingViewModel.h"
#include "models/IndustryTable.h"

#include <QSet>

#include <utility>

IndustryPicker::IndustryPicker(OnboardingViewModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(model, &OnboardingViewModel::changed, this, &IndustryPicker::changed);
}

QStringList IndustryPicker::selectedNames(const QList<HierarchicalFilter> &tree)
{
    QStringList names;
    QSet<QString> seen;
    for (const HierarchicalFilter &group : tree) {
        if (!group.children)
            continue;
        for (const HierarchicalFilter &industry : *group.children) {
            if (industry.isSelected && !seen.contains(industry.name)) {
                seen.insert(industry.name);
                names << industry.name;
            }
        }
    }
    return names;
}

const QList<HierarchicalFilter> &IndustryPicker::tree() const
{
    return m_model->industryFilters();
}

QString IndustryPicker::selectedIndustriesText() const
{
    const QStringList names = selectedNames(m_model->industryFilters());
    return names.isEmpty() ? QStringLiteral("Select industry") : IndustryTable::joinNames(names, QStringLiteral(", "));
}

int IndustryPicker::selectedCount() const
{
    return int(selectedNames(m_model->industryFilters()).size());
}

bool IndustryPicker::isNameSelected(const QString &name) const
{
    return selectedNames(m_model->industryFilters()).contains(name);
}

IndustryPicker::GroupSelectionState IndustryPicker::selectionState(int group) const
{
    const HierarchicalFilter &node = m_model->industryFilters().at(group);
    if (!node.children || node.children->isEmpty())
        return GroupSelectionState::none;
    const auto selected = std::count_if(node.children->cbegin(), node.children->cend(), [](const HierarchicalFilter &child) { return child.isSelected; });
    if (selected == 0)
        return GroupSelectionState::none;
    return selected == node.children->size() ? GroupSelectionState::all : GroupSelectionState::partial;
}

bool IndustryPicker::allChildrenSelected(int group) const
{
    const HierarchicalFilter &node = m_model->industryFilters().at(group);
    return !node.children || std::all_of(node.children->cbegin(), node.children->cend(), [](const HierarchicalFilter &child) { return child.isSelected; });
}

void IndustryPicker::begin()
{
    m_selectedParent.reset();
    m_shakeHeaderAttempts = 0;
    m_unappliedFrom = m_model->industryFilters();
    Q_EMIT changed();
}

void IndustryPicker::end()
{
    if (!m_unappliedFrom)
        return;
    const QList<HierarchicalFilter> found = *std::exchange(m_unappliedFrom, std::nullopt);
    if (selectedNames(found) != selectedNames(m_model->industryFilters()))
        m_model->setIndustryFilters(found);
}

void IndustryPicker::toggleParent(int group)
{
    if (m_selectedParent == group)
        m_selectedParent.reset();
    else
        m_selectedParent = group;
    Q_EMIT changed();
}

void IndustryPicker::refuse()
{
    ++m_shakeHeaderAttempts;
    Q_EMIT shakeHeader();
}

void IndustryPicker::toggleChild(int group, int child)
{
    QList<HierarchicalFilter> tree = m_model->industryFilters();
    HierarchicalFilter &industry = (*tree[group].children)[child];
    if (!industry.isSelected && selectedCount() >= selectionLimit && !isNameSelected(industry.name)) {
        refuse();
        return;
    }
    industry.isSelected = !industry.isSelected;
    m_model->setIndustryFilters(tree);
}

void IndustryPicker::toggleAllChildren(int group)
{
    QList<HierarchicalFilter> tree = m_model->industryFilters();
    if (!tree[group].children || tree[group].children->isEmpty())
        return;
    QList<HierarchicalFilter> &children = *tree[group].children;
    if (allChildrenSelected(group)) {
        for (HierarchicalFilter &industry : children)
            industry.isSelected = false;
        m_model->setIndustryFilters(tree);
        return;
    }
    for (HierarchicalFilter &industry : children) {
        if (industry.isSelected)
            continue;
        if (selectedNames(tree).size() >= selectionLimit && !selectedNames(tree).contains(industry.name)) {
            m_model->setIndustryFilters(tree);
            refuse();
            return;
        }
        industry.isSelected = true;
    }
    m_model->setIndustryFilters(tree);
}

void IndustryPicker::clearAll()
{
    QList<HierarchicalFilter> tree = m_model->industryFilters();
    HierarchicalFilter::clearSelection(tree);
    m_model->setIndustryFilters(tree);
    applySelection();
    Q_EMIT closeRequested();
}

void IndustryPicker::applyFilters()
{
    applySelection();
    Q_EMIT closeRequested();
}

void IndustryPicker::close()
{
    Q_EMIT closeRequested();
}

void IndustryPicker::applySelection()
{
    m_unappliedFrom.reset();
    m_model->setIndustry(IndustryTable::joinNames(selectedNames(m_model->industryFilters()), QStringLiteral(", ")));
    m_model->industriesApplied();
}
