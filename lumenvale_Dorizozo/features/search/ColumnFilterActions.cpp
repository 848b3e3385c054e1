#include "features/search/ColumnFilterActions.h"

#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace ColumnFilterActions {

namespace {

template<typename Edit>
void editFilters(ExploreInvestorsViewModel &model, Edit edit)
{
    SavedFilterState filters = model.filters();
    edit(filters);
    model.setFilters(filters);
}

// The standard text form of a list of names: ["A", "B"].
QString quotedList(const QStringList &names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact))
        .replace(QStringLiteral("\",\""), QStringLiteral("\", \""));
}

void printAppliedCategories(const QList<HierarchicalFilter> &tree)
{
    printConsoleLine(QStringLiteral("⚠️ APPLYING CATEGORIES FILTER"));
    const QStringList applied = HierarchicalFilter::selectedTerms(tree);
    printConsoleLine(QStringLiteral("⚠️ Categories being applied: ") + quotedList(applied));
    for (const QString &name : applied)
        if (name.toLower() == QStringLiteral("artificial intelligence")) {
            printConsoleLine(QStringLiteral("⚠️ Artificial Intelligence is selected, ensuring it persists"));
            break;
        }
}

QCoro::Task<> refreshAfterTreeApply(QPointer<ExploreInvestorsViewModel> model, bool reload)
{
    if (!model)
        co_return;
    model->updateActiveFilters(true);
    co_await model->updateFilteredCount();
    if (!model || !reload)
        co_return;
    printConsoleLine(QStringLiteral("⚠️ Explicitly loading investors with category filters"));
    co_await model->loadInvestors();
}

} // namespace

QList<ColumnFilter> *valuesOf(SavedFilterState &filters, const QString &title)
{
    if (title == roleColumn)
        return &filters.roleFilters;
    if (title == nameColumn)
        return &filters.nameFilters;
    return nullptr;
}

QList<HierarchicalFilter> *treeOf(SavedFilterState &filters, const QString &title)
{
    if (title == locationColumn)
        return &filters.locationFilters;
    if (title == categoriesColumn)
        return &filters.industryFilters;
    return nullptr;
}

QStringList *termsOf(SavedFilterState &filters, const QString &title)
{
    if (title == roleColumn)
        return &filters.activeSearchRoleFilters;
    if (title == nameColumn)
        return &filters.activeSearchNameFilters;
    if (title == locationColumn)
        return &filters.activeSearchLocationFilters;
    return nullptr;
}

QString *storedSearchTextOf(SavedFilterState &filters, const QString &title)
{
    if (title == roleColumn)
        return &filters.roleSearchQuery;
    if (title == nameColumn)
        return &filters.nameSearchQuery;
    if (title == locationColumn)
        return &filters.locationSearchQuery;
    return nullptr;
}

QList<ColumnFilter> values(const ExploreInvestorsViewModel &model, const QString &title)
{
    SavedFilterState filters = model.filters();
    const QList<ColumnFilter> *found = valuesOf(filters, title);
    return found ? *found : QList<ColumnFilter>();
}

QList<HierarchicalFilter> tree(const ExploreInvestorsViewModel &model, const QString &title)
{
    SavedFilterState filters = model.filters();
    const QList<HierarchicalFilter> *found = treeOf(filters, title);
    return found ? *found : QList<HierarchicalFilter>();
}

QStringList terms(const ExploreInvestorsViewModel &model, const QString &title)
{
    SavedFilterState filters = model.filters();
    const QStringList *found = termsOf(filters, title);
    return found ? *found : QStringList();
}

QString storedSearchText(const ExploreInvestorsViewModel &model, const QString &title)
{
    SavedFilterState filters = model.filters();
    const QString *found = storedSearchTextOf(filters, title);
    return found ? *found : QString();
}

void setStoredSearchText(ExploreInvestorsViewModel &model, const QString &title, const QString &text)
{
    if (storedSearchText(model, title) == text)
        return;
    editFilters(model, [&](SavedFilterState &filters) {
        if (QString *stored = storedSearchTextOf(filters, title))
            *stored = text;
    });
}

void toggleValue(ExploreInvestorsViewModel &model, const QString &title, const QUuid &valueId)
{
    editFilters(model, [&](SavedFilterState &filters) {
        if (QList<ColumnFilter> *list = valuesOf(filters, title))
            for (ColumnFilter &value : *list)
                if (value.id == valueId)
                    value.isActive = !value.isActive;
    });
}

QList<ColumnFilter> valuesMatching(const QList<ColumnFilter> &values, const QString &searchText)
{
    if (searchText.isEmpty())
        return values;
    QList<ColumnFilter> matching;
    for (const ColumnFilter &value : values)
        if (value.value.contains(searchText, Qt::CaseInsensitive))
            matching.append(value);
    return matching;
}

bool addTerm(ExploreInvestorsViewModel &model, const QString &title, const QString &term)
{
    const QStringList current = terms(model, title);
    if (term.isEmpty() || (title != locationColumn && current.contains(term)))
        return false;
    bool added = false;
    editFilters(model, [&](SavedFilterState &filters) {
        if (QStringList *list = termsOf(filters, title)) {
            list->append(term);
            added = true;
        }
    });
    if (added)
        model.updateActiveFilters(true);
    return added;
}

void removeTerm(ExploreInvestorsViewModel &model, const QString &title, const QString &term)
{
    editFilters(model, [&](SavedFilterState &filters) {
        if (QStringList *list = termsOf(filters, title))
            list->removeAll(term);
    });
    model.updateActiveFilters(true);
}

void setInvestorTypes(ExploreInvestorsViewModel &model, bool individualAngel, bool investmentPartner)
{
    editFilters(model, [&](SavedFilterState &filters) {
        filters.isIndividualAngelSelected = individualAngel;
        filters.isInvestmentPartnerSelected = investmentPartner;
    });
}

CheckState parentCheckState(const HierarchicalFilter &parent)
{
    if (parent.isSelected)
        return CheckState::All;
    if (!parent.children)
        return CheckState::None;
    const qsizetype selected = std::count_if(parent.children->cbegin(), parent.children->cend(),
                                             [](const HierarchicalFilter &child) { return child.isSelected; });
    if (selected == 0)
        return CheckState::None;
    return selected == parent.children->size() ? CheckState::All : CheckState::Partial;
}

void toggleChildlessParent(ExploreInvestorsViewModel &model, const QString &title, qsizetype parent)
{
    const QList<HierarchicalFilter> current = tree(model, title);
    if (parent < 0 || parent >= current.size() || current.at(parent).children)
        return;
    editFilters(model, [&](SavedFilterState &filters) {
        HierarchicalFilter &node = (*treeOf(filters, title))[parent];
        node.isSelected = !node.isSelected;
    });
    model.markFiltersModifiedByUser();
}

void toggleAllChildren(ExploreInvestorsViewModel &model, const QString &title, qsizetype parent,
                       const QList<HierarchicalFilter> &drawnChildren)
{
    const QList<HierarchicalFilter> current = tree(model, title);
    if (parent < 0 || parent >= current.size())
        return;
    const bool select = std::any_of(drawnChildren.cbegin(), drawnChildren.cend(),
                                    [](const HierarchicalFilter &child) { return !child.isSelected; });
    editFilters(model, [&](SavedFilterState &filters) {
        HierarchicalFilter &node = (*treeOf(filters, title))[parent];
        if (node.children)
            for (HierarchicalFilter &child : *node.children)
                child.isSelected = select;
    });
    model.markFiltersModifiedByUser();
}

void toggleChild(ExploreInvestorsViewModel &model, const QString &title, qsizetype parent, qsizetype child)
{
    const QList<HierarchicalFilter> current = tree(model, title);
    if (parent < 0 || parent >= current.size())
        return;
    const std::optional<QList<HierarchicalFilter>> &children = current.at(parent).children;
    if (children && (child < 0 || child >= children->size()))
        return;
    if (children)
        editFilters(model, [&](SavedFilterState &filters) {
            HierarchicalFilter &node = (*(*treeOf(filters, title))[parent].children)[child];
            node.isSelected = !node.isSelected;
        });
    model.markFiltersModifiedByUser();
}

int selectedLeafCount(const QList<HierarchicalFilter> &nodes)
{
    int count = 0;
    for (const HierarchicalFilter &node : nodes) {
        if (node.children && !node.children->isEmpty())
            count += selectedLeafCount(*node.children);
        else if (node.isSelected)
            ++count;
    }
    return count;
}

void applyValueFilter(ExploreInvestorsViewModel &model, const QString &title, const QString &searchText, const ApplyAction &onApply)
{
    setStoredSearchText(model, title, searchText);
    model.markFiltersModifiedByUser();
    startFilteredCount(model);
    onApply();
}

void clearValueFilter(ExploreInvestorsViewModel &model, const QString &title, const ApplyAction &onApply)
{
    editFilters(model, [&](SavedFilterState &filters) {
        if (QList<ColumnFilter> *list = valuesOf(filters, title))
            for (ColumnFilter &value : *list)
                value.isActive = false;
        if (QStringList *list = termsOf(filters, title))
            list->clear();
        if (QString *stored = storedSearchTextOf(filters, title))
            stored->clear();
    });
    model.markFiltersModifiedByUser();
    startFilteredCount(model);
    onApply();
}

void applyTypeFilter(ExploreInvestorsViewModel &model, const ApplyAction &onApply)
{
    model.markFiltersModifiedByUser();
    startFilteredCount(model);
    onApply();
}

void clearTypeFilter(ExploreInvestorsViewModel &model, const ApplyAction &onApply)
{
    editFilters(model, [](SavedFilterState &filters) {
        filters.isIndividualAngelSelected = false;
        filters.isInvestmentPartnerSelected = false;
        filters.activeSearchNameFilters.clear();
    });
    applyTypeFilter(model, onApply);
}

void applyTreeFilter(ExploreInvestorsViewModel &model, const QString &title, const ApplyAction &onApply)
{
    const bool categories = title == categoriesColumn;
    if (categories)
        printAppliedCategories(tree(model, title));
    model.markFiltersModifiedByUser();
    if (title == locationColumn) {
        NotificationCenter::shared().post(QStringLiteral("LocationFilterAppliedNotification"));
        printConsoleLine(QStringLiteral(">>> LocationFilterAppliedNotification posted from HierarchicalFilterPopover"));
    }
    QTimer::singleShot(0, &model, [target = QPointer<ExploreInvestorsViewModel>(&model), categories] {
        refreshAfterTreeApply(target, categories);
    });
    onApply();
}

void clearTreeFilter(ExploreInvestorsViewModel &model, const QString &title, const ApplyAction &onApply)
{
    editFilters(model, [&](SavedFilterState &filters) {
        if (QList<HierarchicalFilter> *nodes = treeOf(filters, title))
            HierarchicalFilter::clearSelection(*nodes);
        if (title == locationColumn)
            filters.activeSearchLocationFilters.clear();
    });
    model.markFiltersModifiedByUser();
    startFilteredCount(model);
    onApply();
}

int activeFilterCount(const ExploreInvestorsViewModel &model, const QString &title, FilterType type)
{
    const SavedFilterState &filters = model.filters();
    const auto ticked = [](const QList<ColumnFilter> &list) {
        return int(std::count_if(list.cbegin(), list.cend(), [](const ColumnFilter &value) { return value.isActive; }));
    };
    switch (type) {
    case FilterType::Standard:
        return ticked(values(model, title)) + (title == roleColumn ? int(filters.activeSearchRoleFilters.size()) : 0);
    case FilterType::Hierarchical:
        return selectedLeafCount(tree(model, title)) + (title == locationColumn ? int(filters.activeSearchLocationFilters.size()) : 0);
    case FilterType::InvestorType:
        return ticked(values(model, title)) + int(filters.activeSearchNameFilters.size()) + (filters.isIndividualAngelSelected ? 1 : 0)
            + (filters.isInvestmentPartnerSelected ? 1 : 0);
    }
    return 0;
}

void startFilteredCount(ExploreInvestorsViewModel &model)
{
    QTimer::singleShot(0, &model, [target = &model] { target->updateFilteredCount(); });
}

} // namespace ColumnFilterActions
