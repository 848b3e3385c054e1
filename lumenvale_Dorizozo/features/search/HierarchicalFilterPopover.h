// The popover of a two-level selection tree ("Location": continents and countries, with free
// location terms; "Categories": industry groups and industries): groups on the left, the
// members of the listed group on the right, Clear and Apply below. The tree is the model's;
// only which group is listed and the typed location are the popover's own.
#pragma once

#include "features/search/ColumnFilterActions.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class TermChipStrip;
class TermSearchRow;
class TickList;

class HierarchicalFilterPopover : public QWidget
{
    Q_OBJECT
public:
    HierarchicalFilterPopover(QString title, ExploreInvestorsViewModel *model, ColumnFilterActions::ApplyAction onApply,
                              QWidget *parent = nullptr);
    // Leaves the typed location in the model, however the popover went away.
    ~HierarchicalFilterPopover() override;

Q_SIGNALS:
    void closeRequested();

private:
    bool isLocation() const { return m_title == ColumnFilterActions::locationColumn; }
    void rebuild();
    void rebuildParents(const QList<HierarchicalFilter> &tree);
    void rebuildChildren(const QList<HierarchicalFilter> &tree);
    QWidget *childColumn();
    // Where the listed group stands in the tree, or -1.
    qsizetype listedParentPosition(const QList<HierarchicalFilter> &tree) const;
    void toggleParent(qsizetype position);
    // The box of a group row: every member of the group ticked, or none when all were.
    void toggleWholeParent(qsizetype position);
    void toggleChild(qsizetype position);
    void toggleAllChildren();

    QString m_title;
    QPointer<ExploreInvestorsViewModel> m_model;
    ColumnFilterActions::ApplyAction m_onApply;
    std::optional<QUuid> m_listedParent;
    TermSearchRow *m_search = nullptr;
    TermChipStrip *m_chips = nullptr;
    TickList *m_parentList;
    TickList *m_childList;
    QLabel *m_childCaption;
    QPushButton *m_selectAll;
    QLabel *m_selectCategoryHint;
};
