/*
 * Pins the table that maps six continents to their countries: the order of the continents, the
 * number of countries in each, and a few placements that could be argued either way. The figures
 * are written out here, so a change to the table's data needs the same change in these tests.
 */
#include "models/ContinentTable.h"

#include <gtest/gtest.h>

namespace {

// QSet has no fixed order, so the names are sorted before any test looks at positions.
QStringList sortedCountries(const QString &continent)
{
    const QSet<QString> countries = ContinentTable::countries(continent);
    QStringList list(countries.cbegin(), countries.cend());
    list.sort();
    return list;
}

TEST(ContinentTable, SixContinentsAndTheirCountries)
{
    EXPECT_EQ(ContinentTable::continentOrder(),
              (QStringList{"North America", "South America", "Europe", "Asia", "Africa", "Oceania"}));
    const std::pair<const char *, int> sizes[] = {{"North America", 34}, {"South America", 14}, {"Europe", 53},
                                                  {"Asia", 51},          {"Africa", 58},        {"Oceania", 24}};
    QSet<QString> all;
    qsizetype total = 0;
    for (const auto &[continent, size] : sizes) {
        const QSet<QString> countries = ContinentTable::countries(QString::fromUtf8(continent));
        EXPECT_EQ(countries.size(), size) << continent;
        all.unite(countries);
        total += countries.size();
    }
    // The sizes add up to 234 and the union also has 234 names, so no country is listed under two
    // continents. Russia and Greenland are thus found only under the continents checked below.
    EXPECT_EQ(total, 234);
    EXPECT_EQ(all.size(), 234);
    EXPECT_TRUE(ContinentTable::countries("Asia").contains("Russia"));
    EXPECT_TRUE(ContinentTable::countries("Europe").contains("Greenland"));
}

TEST(ContinentTable, LookupIsExact)
{
    // An unknown name gives an empty set and no error, and case matters: "europe" does not find
    // "Europe".
    for (const char *name : {"Antarctica", "", "europe"})
        EXPECT_TRUE(ContinentTable::countries(QString::fromUtf8(name)).isEmpty()) << name;
}

TEST(ContinentTable, SortedEnds)
{
    const QStringList europe = sortedCountries("Europe");
    EXPECT_EQ(europe.mid(0, 3), (QStringList{"Aland Islands", "Albania", "Andorra"}));
    EXPECT_EQ(europe.mid(europe.size() - 2), (QStringList{"United Kingdom", "Vatican City"}));
    const QStringList asia = sortedCountries("Asia");
    EXPECT_EQ(asia.mid(0, 3), (QStringList{"Afghanistan", "Armenia", "Azerbaijan"}));
    EXPECT_EQ(asia.mid(asia.size() - 2), (QStringList{"Vietnam", "Yemen"}));
    const QStringList africa = sortedCountries("Africa");
    EXPECT_LT(africa.indexOf("Democratic Republic of the Congo"), africa.indexOf("Djibouti"));
    EXPECT_LT(africa.indexOf("Guinea"), africa.indexOf("Guinea-Bissau"));
}

} // namespace
