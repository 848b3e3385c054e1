// The built-in geography of the location filter: six continents in display order, each with
// the set of its countries and territories (234 names, each under one continent).
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class ContinentTable
{
public:
    static const QStringList &continentOrder();
    static const QHash<QString, QSet<QString>> &continentCountries();
    // Exact, case-sensitive lookup; any other text gives the empty set.
    static QSet<QString> countries(const QString &continent);
};
