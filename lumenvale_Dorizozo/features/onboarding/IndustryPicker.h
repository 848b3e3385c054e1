// What the onboarding's industry picker does to the form model's industry tree: at most five
// industries, group check states, Select All that stops at the limit, Clear and Apply, which
// write the chosen names into the founder's industry. Each presentation starts afresh, and one
// that ends without Apply or Clear takes its ticks back, so that the field shows what is saved.
#pragma once

#include "models/HierarchicalFilter.h"

#include <QObject>
#include <QStringList>

#include <optional>

class OnboardingViewModel;

class IndustryPicker : public QObject
{
    Q_OBJECT
public:
    enum class GroupSelectionState { none, partial, all };

    static constexpr int selectionLimit = 5;

    explicit IndustryPicker(OnboardingViewModel *model, QObject *parent = nullptr);

    // The selected industries in tree order, a name ticked in two groups listed once.
    static QStringList selectedNames(const QList<HierarchicalFilter> &tree);
    // The field's label: the names joined with ", ", or "Select industry".
    QString selectedIndustriesText() const;
    int selectedCount() const;
    GroupSelectionState selectionState(int group) const;
    // True when every industry of the group is selected (also when it has none).
    bool allChildrenSelected(int group) const;

    const QList<HierarchicalFilter> &tree() const;
    std::optional<int> selectedParent() const { return m_selectedParent; }
    int shakeHeaderAttempts() const { return m_shakeHeaderAttempts; }

    // A presentation begins: no group highlighted, no shake counted.
    void begin();
    // The presentation ended, however it was closed: ticks not applied are taken back.
    void end();
    void toggleParent(int group);
    void toggleChild(int group, int child);
    void toggleAllChildren(int group);
    void clearAll();
    void applyFilters();
    void close();

Q_SIGNALS:
    void changed();
    // A selection was refused at the limit.
    void shakeHeader();
    void closeRequested();

private:
    void applySelection();
    bool isNameSelected(const QString &name) const;
    void refuse();

    OnboardingViewModel *m_model;
    // The tree as the presentation found it, until Apply or Clear saves the ticks.
    std::optional<QList<HierarchicalFilter>> m_unappliedFrom;
    std::optional<int> m_selectedParent;
    int m_shakeHeaderAttempts = 0;
};
