/*
 * Keeps a tree of named, selectable nodes, converts it to and from JSON, and answers questions
 * about its selection. JSON conversion and selectionByName recurse to whatever depth the tree has,
 * while selectedTerms, anySelected and clearSelection look at groups and their direct members.
 * Writing and reading back keeps names, flags and child lists but not ids.
 */
#include "models/HierarchicalFilter.h"

#include "models/JsonRowReader.h"
#include "models/UuidText.h"

// Takes no id from the caller, so fromJson, which builds through here, gives a node read back a
// different id from the one written.
HierarchicalFilter::HierarchicalFilter(QString nodeName, bool selected, std::optional<QList<HierarchicalFilter>> nodeChildren)
    : id(UuidText::random())
    , name(std::move(nodeName))
    , isSelected(selected)
    , children(std::move(nodeChildren))
{
}

QJsonObject HierarchicalFilter::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), UuidText::upper(id)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("isSelected"), isSelected}};
    // An empty list is still written, as [], so a group without members reads back as a group and
    // not as a member.
    if (children)
        object.insert(QStringLiteral("children"), listToJson(*children));
    return object;
}

Decoded<HierarchicalFilter> HierarchicalFilter::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    const QString nodeName = reader.requiredText(QStringLiteral("name"));
    const bool selected = reader.requiredFlag(QStringLiteral("isSelected"));
    if (reader.failed())
        return reader.error();
    const QJsonValue childValue = object.value(QStringLiteral("children"));
    if (childValue.isUndefined() || childValue.isNull())
        return HierarchicalFilter(nodeName, selected);
    // A "children" value that is present but no array fails the node with a type mismatch, and an
    // unreadable child fails its parent too.
    Decoded<QList<HierarchicalFilter>> nodeChildren = listFromJson(childValue, QStringLiteral("children"));
    if (!nodeChildren)
        return nodeChildren.error();
    return HierarchicalFilter(nodeName, selected, std::move(nodeChildren).value());
}

QJsonArray HierarchicalFilter::listToJson(const QList<HierarchicalFilter> &nodes)
{
    QJsonArray array;
    for (const HierarchicalFilter &node : nodes)
        array.append(node.toJson());
    return array;
}

Decoded<QList<HierarchicalFilter>> HierarchicalFilter::listFromJson(const QJsonValue &value, const QString &key)
{
    // The key serves only to name the error, since the caller has already taken the value out of
    // its object.
    if (!value.isArray())
        return DecodeError{value.isUndefined() ? DecodeError::Kind::KeyNotFound : DecodeError::Kind::TypeMismatch, key};
    return decodeRowArray<HierarchicalFilter>(value.toArray(), &HierarchicalFilter::fromJson);
}

QStringList HierarchicalFilter::selectedTerms(const QList<HierarchicalFilter> &tree)
{
    QStringList terms;
    for (const HierarchicalFilter &group : tree) {
        if (group.isSelected) {
            // A selected group contributes its own name and skips its members. With group A
            // selected and its member B selected, the result is just A; with A unselected it is B.
            terms.append(group.name);
            continue;
        }
        if (!group.children)
            continue;
        for (const HierarchicalFilter &member : *group.children)
            if (member.isSelected)
                terms.append(member.name);
    }
    return terms;
}

bool HierarchicalFilter::anySelected(const QList<HierarchicalFilter> &tree)
{
    for (const HierarchicalFilter &group : tree) {
        if (group.isSelected)
            return true;
        if (group.children)
            for (const HierarchicalFilter &member : *group.children)
                if (member.isSelected)
                    return true;
    }
    return false;
}

QHash<QString, bool> HierarchicalFilter::selectionByName(const QList<HierarchicalFilter> &tree)
{
    QHash<QString, bool> selection;
    for (const HierarchicalFilter &node : tree) {
        // insert() overwrites, so a top-level node replaces a value that an earlier group's child
        // left under the same name. If group A has a selected child B and a later top-level B is
        // unselected, B ends as false.
        selection.insert(node.name, node.isSelected);
        if (!node.children)
            continue;
        const QHash<QString, bool> below = selectionByName(*node.children);
        // Children only fill names not yet present, which keeps the first occurrence.
        for (auto entry = below.cbegin(); entry != below.cend(); ++entry)
            if (!selection.contains(entry.key()))
                selection.insert(entry.key(), entry.value());
    }
    return selection;
}

void HierarchicalFilter::clearSelection(QList<HierarchicalFilter> &tree)
{
    for (HierarchicalFilter &group : tree) {
        group.isSelected = false;
        if (group.children)
            for (HierarchicalFilter &member : *group.children)
                member.isSelected = false;
    }
}
