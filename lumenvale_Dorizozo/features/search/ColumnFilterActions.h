// What the column filter popovers and headers do to the search model: ticks, free search terms,
// the selection trees, Apply and Clear, and the header badge counts. The widgets only forward
// their clicks here, so every rule can be exercised without a window. Columns are named by
// their titles; a title the model keeps no state for reads as empty and changes nothing.
#pragma once

#include "features/search/ExploreInvestorsViewModel.h"

#include <functional>

namespace ColumnFilterActions {

inline const QString nameColumn = QStringLiteral("Name & Type");
inline const QString roleColumn = QStringLiteral("Role & Description");
inline const QString locationColumn = QStringLiteral("Location");
inline const QString categoriesColumn = QStringLiteral("Categories");

using ApplyAction = std::function<void()>;

// --- Where a column's state lives in the filter state ---
QList<ColumnFilter> *valuesOf(SavedFilterState &filters, const QString &title);
QList<HierarchicalFilter> *treeOf(SavedFilterState &filters, const QString &title);
QStringList *termsOf(SavedFilterState &filters, const QString &title);
QString *storedSearchTextOf(SavedFilterState &filters, const QString &title);
QList<ColumnFilter> values(const ExploreInvestorsViewModel &model, const QString &title);
QList<HierarchicalFilter> tree(const ExploreInvestorsViewModel &model, const QString &title);
QStringList terms(const ExploreInvestorsViewModel &model, const QString &title);
QString storedSearchText(const ExploreInvestorsViewModel &model, const QString &title);
void setStoredSearchText(ExploreInvestorsViewModel &model, const QString &title, const QString &text);

// --- Values and terms ---
// Flips the tick of the value with this id; nothing is saved or counted.
void toggleValue(ExploreInvestorsViewModel &model, const QString &title, const QUuid &valueId);
// The values whose text holds the search text in any case; all of them for an empty text.
QList<ColumnFilter> valuesMatching(const QList<ColumnFilter> &values, const QString &searchText);
// Appends a non-empty term and updates the active filters (which saves). The value and name
// columns refuse a term they already hold (exact text); the location column takes repeats.
// True when the term was added.
bool addTerm(ExploreInvestorsViewModel &model, const QString &title, const QString &term);
// Removes every copy of the term and updates the active filters.
void removeTerm(ExploreInvestorsViewModel &model, const QString &title, const QString &term);

// --- Investor type ---
void setInvestorTypes(ExploreInvestorsViewModel &model, bool individualAngel, bool investmentPartner);

// --- Selection trees ---
enum class CheckState { None, Partial, All };
CheckState parentCheckState(const HierarchicalFilter &parent);
// Flips a parent that has no child list, then marks and saves; ignored when the position is gone.
void toggleChildlessParent(ExploreInvestorsViewModel &model, const QString &title, qsizetype parent);
// Selects every child of the parent at that position unless all of the children drawn were
// selected, which deselects them. A position that no longer exists is ignored.
void toggleAllChildren(ExploreInvestorsViewModel &model, const QString &title, qsizetype parent,
                       const QList<HierarchicalFilter> &drawnChildren);
void toggleChild(ExploreInvestorsViewModel &model, const QString &title, qsizetype parent, qsizetype child);
// The members of the groups plus one for each selected node without members.
int selectedLeafCount(const QList<HierarchicalFilter> &nodes);

// --- Apply and Clear (each ends by running onApply; the caller closes its popover) ---
void applyValueFilter(ExploreInvestorsViewModel &model, const QString &title, const QString &searchText, const ApplyAction &onApply);
void clearValueFilter(ExploreInvestorsViewModel &model, const QString &title, const ApplyAction &onApply);
void applyTypeFilter(ExploreInvestorsViewModel &model, const ApplyAction &onApply);
void clearTypeFilter(ExploreInvestorsViewModel &model, const ApplyAction &onApply);
void applyTreeFilter(ExploreInvestorsViewModel &model, const QString &title, const ApplyAction &onApply);
void clearTreeFilter(ExploreInvestorsViewModel &model, const QString &title, const ApplyAction &onApply);

// --- Headers ---
enum class FilterType { Standard, Hierarchical, InvestorType };
// The number in a header's badge: ticked values, selected leaves, terms and type switches.
int activeFilterCount(const ExploreInvestorsViewModel &model, const QString &title, FilterType type);

// Starts the model's recount after the current action has returned; it ends with the model.
void startFilteredCount(ExploreInvestorsViewModel &model);

} // namespace ColumnFilterActions
