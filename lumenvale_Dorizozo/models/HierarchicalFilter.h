// One node of a two-level selection tree (the location and the industry filters): a group
// carries a children list, possibly empty; a member carries none. The flags of a group and its
// members are independent. Every node gets a new id when it is made or read back.
#pragma once

#include "models/Decoded.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct HierarchicalFilter
{
    HierarchicalFilter(QString nodeName, bool selected, std::optional<QList<HierarchicalFilter>> nodeChildren = std::nullopt);

    QUuid id;
    QString name;
    bool isSelected = false;
    std::optional<QList<HierarchicalFilter>> children;

    // "children" is written only when the node carries a list.
    QJsonObject toJson() const;
    // "name" and "isSelected" required; "children" missing or null gives no list.
    static Decoded<HierarchicalFilter> fromJson(const QJsonObject &object);

    static QJsonArray listToJson(const QList<HierarchicalFilter> &nodes);
    static Decoded<QList<HierarchicalFilter>> listFromJson(const QJsonValue &value, const QString &key);

    // The filter terms of a tree: a selected group stands for itself, an unselected one for its
    // selected members, in tree order.
    static QStringList selectedTerms(const QList<HierarchicalFilter> &tree);
    // True when a group or a direct member is selected.
    static bool anySelected(const QList<HierarchicalFilter> &tree);
    // Node name -> selection: a top-level node owns its name against every child; a name found
    // only among children belongs to its first occurrence in tree order.
    static QHash<QString, bool> selectionByName(const QList<HierarchicalFilter> &tree);
    // Every group and member deselected.
    static void clearSelection(QList<HierarchicalFilter> &tree);
};
