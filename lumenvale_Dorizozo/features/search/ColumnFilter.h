// One selectable value of a column filter: the text shown and matched, and its tick. Every value
// gets a new id when it is made or read back, so nothing may keep an id across a rebuild.
#pragma once

#include "models/Decoded.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

struct ColumnFilter
{
    ColumnFilter(bool active, QString text, bool matches = true);

    QUuid id;
    bool isActive = false;
    QString value;
    bool matchesSearch = true;

    // {"id", "isActive", "value", "matchesSearch"}; the id in upper case.
    QJsonObject toJson() const;
    // "isActive", "value" and "matchesSearch" are required; "id" is not read.
    static Decoded<ColumnFilter> fromJson(const QJsonObject &object);

    static QJsonArray listToJson(const QList<ColumnFilter> &filters);
    static Decoded<QList<ColumnFilter>> listFromJson(const QJsonValue &value, const QString &key);
    // The values of the ticked entries, in list order.
    static QStringList activeValues(const QList<ColumnFilter> &filters);
};
