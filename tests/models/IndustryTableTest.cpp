/*
 * Pins the figures of the industry table, the order in which its names are returned, and the text
 * form in which chosen names are joined and split again. Groups lead to industries, and an
 * industry may belong to several groups, so entries and distinct names are counted separately. The
 * figures depend on each other: adding one industry to a group changes that group's size and the
 * total of entries, and possibly the number of distinct names too.
 */
#include "models/IndustryTable.h"
#include "models/TextSorting.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Sorts the group names with TextSorting, so that they can be compared by position whatever order
// keys() gives.
QStringList sortedGroups()
{
    QStringList groups = IndustryTable::industryHierarchy().keys();
    TextSorting::sortStrings(groups);
    return groups;
}

TEST(IndustryTable, FiguresOfTheReferenceData)
{
    const IndustryTable::Hierarchy &hierarchy = IndustryTable::industryHierarchy();
    EXPECT_EQ(hierarchy.size(), 48);
    qsizetype entries = 0;
    // Counts in how many groups each name occurs.
    QHash<QString, int> groupsOfName;
    for (auto group = hierarchy.cbegin(); group != hierarchy.cend(); ++group) {
        // Each group holds one inner list under "Services". The check is fatal because the lines
        // below read just that key and would count nothing under another.
        ASSERT_EQ(group->keys(), QStringList{"Services"}) << group.key().toStdString();
        const QStringList names = group->value("Services");
        // A set as large as the list means no name repeats within its group, so each increment
        // below stands for a different group.
        EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size()) << group.key().toStdString();
        entries += names.size();
        for (const QString &name : names)
            ++groupsOfName[name];
    }
    EXPECT_EQ(entries, 1126);
    // The 1126 entries come down to 800 names, so 326 entries are repeats; they belong to the 257
    // names found in two or more groups.
    EXPECT_EQ(groupsOfName.size(), 800);
    const auto shared = std::count_if(groupsOfName.cbegin(), groupsOfName.cend(), [](int groups) { return groups >= 2; });
    EXPECT_EQ(shared, 257);
    EXPECT_LE(*std::max_element(groupsOfName.cbegin(), groupsOfName.cend()), 5);
    EXPECT_EQ(groupsOfName.value("Video Conferencing"), 5);
    EXPECT_EQ(groupsOfName.value("Bitcoin"), 4);

    const QStringList groups = hierarchy.keys();
    const auto groupNamesAsIndustries =
        std::count_if(groups.cbegin(), groups.cend(), [&](const QString &group) { return groupsOfName.contains(group); });
    // 27 of the 48 group names are also industry names, though not necessarily within their own
    // group: "Professional Services" is listed under "Other" and not under itself. A name alone
    // therefore does not tell whether a group or an industry is meant.
    EXPECT_EQ(groupNamesAsIndustries, 27);
    EXPECT_TRUE(IndustryTable::industries("Apps").contains("Apps"));
    EXPECT_FALSE(IndustryTable::industries("Professional Services").contains("Professional Services"));
    EXPECT_TRUE(IndustryTable::industries("Other").contains("Professional Services"));
}

TEST(IndustryTable, GroupSizesInDisplayOrder)
{
    // The sizes add up to the 1126 entries checked above.
    const std::pair<const char *, int> expected[] = {
        {"Administrative Services", 21}, {"Advertising", 15}, {"Agriculture and Farming", 10}, {"Apps", 7},
        {"Artificial Intelligence", 7}, {"Biotechnology", 8}, {"Blockchain & Cryptocurrency", 8},
        {"Clothing and Apparel", 5}, {"Commerce and Shopping", 32}, {"Community and Lifestyle", 31},
        {"Consumer Electronics", 13}, {"Consumer Goods", 21}, {"Content and Publishing", 19},
        {"Data and Analytics", 31}, {"Design", 15}, {"Education", 23}, {"Energy", 19}, {"Events", 9},
        {"Financial Services", 50}, {"Food and Beverage", 32}, {"Gaming", 13}, {"Government and Military", 9},
        {"Hardware", 54}, {"Health Care", 43}, {"Information Technology", 43}, {"Internet Services", 38},
        {"Lending and Investments", 15}, {"Manufacturing", 13}, {"Media and Entertainment", 62},
        {"Messaging and Telecommunications", 9}, {"Mobile", 10}, {"Music and Audio", 12}, {"Natural Resources", 13},
        {"Navigation and Mapping", 6}, {"Other", 40}, {"Payments", 10}, {"Platforms", 17},
        {"Privacy and Security", 15}, {"Professional Services", 23}, {"Real Estate", 33},
        {"Sales and Marketing", 37}, {"Science and Engineering", 28}, {"Software", 93}, {"Sports", 30},
        {"Sustainability", 23}, {"Transportation", 33}, {"Travel and Tourism", 16}, {"Video", 12},
    };
    const QStringList groups = sortedGroups();
    // Fatal, because the loop uses the same index for both lists and would run past the end of the
    // shorter one.
    ASSERT_EQ(groups.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype index = 0; index < groups.size(); ++index) {
        EXPECT_EQ(groups.at(index), QString::fromUtf8(expected[index].first));
        EXPECT_EQ(IndustryTable::industries(groups.at(index)).size(), expected[index].second) << expected[index].first;
    }
}

TEST(IndustryTable, WrittenOutGroupsComeBackSorted)
{
    // Capitals sort before small letters, so "iOS" and "mHealth" come after "Wireless". For the
    // same reason "GPS" precedes "Geospatial" in the next list, and "AgTech" precedes
    // "Agriculture" further down.
    EXPECT_EQ(IndustryTable::industries("Mobile"),
              (QStringList{"Android", "Google Glass", "Mobile", "Mobile Apps", "Mobile Devices", "Mobile Payments",
                           "Windows Phone", "Wireless", "iOS", "mHealth"}));
    EXPECT_EQ(IndustryTable::industries("Navigation and Mapping"),
              (QStringList{"GPS", "Geospatial", "Indoor Positioning", "Location Based Services", "Mapping Services", "Navigation"}));
    EXPECT_EQ(IndustryTable::industries("Payments"),
              (QStringList{"Billing", "Bitcoin", "Credit Cards", "Cryptocurrency", "Debit Cards", "Fraud Detection",
                           "Mobile Payments", "Payments", "Transaction Processing", "Virtual Currency"}));
    EXPECT_EQ(IndustryTable::industries("Agriculture and Farming").mid(0, 2), (QStringList{"AgTech", "Agriculture"}));
    EXPECT_EQ(IndustryTable::industries("Clothing and Apparel"),
              (QStringList{"Apparel", "Fashion", "Laundry and Dry-cleaning", "Lingerie", "Shoes"}));
    EXPECT_EQ(IndustryTable::industries("Other").size(), 40);
}

TEST(IndustryTable, LookupIsExact)
{
    // Neither case nor a trailing space is forgiven, and "Services" is the inner key and not a
    // group. A failed lookup gives an empty list.
    for (const char *group : {"mobile", "", "Mobile ", "Services"})
        EXPECT_TRUE(IndustryTable::industries(QString::fromUtf8(group)).isEmpty()) << group;
}

TEST(IndustryTable, AllIndustriesDistinctAndInCodePointOrder)
{
    const QStringList all = IndustryTable::allIndustries();
    ASSERT_EQ(all.size(), 800);
    EXPECT_EQ(all.mid(0, 3), (QStringList{"3D Printing", "3D Technology", "A/B Testing"}));
    // Names that start with a small letter follow all those starting with a capital, so "eSports"
    // comes after "Young Adults", just as digits come first at the other end.
    EXPECT_EQ(all.mid(all.size() - 6), (QStringList{"Xbox", "Young Adults", "eSports", "iOS", "mHealth", "macOS"}));
    // "Bitcoin" is in four groups and "Video Conferencing" in five, yet each is listed once.
    EXPECT_EQ(all.count("Bitcoin"), 1);
    EXPECT_EQ(all.count("Video Conferencing"), 1);
    for (const char *name : {"E-Commerce", "Men's", "Q&A", "Heating, Ventilation, and Air Conditioning"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(name))) << name;
    EXPECT_EQ(IndustryTable::allIndustries(), all);
}

// The comma both separates names and occurs inside one known name, so the text cannot simply be
// cut at each comma. The known name is recognised whatever its case and is returned as it was
// typed. It must end at a separator or at the end of the text: with " Systems" added it no longer
// matches and falls into three pieces.
TEST(IndustryTable, SplitKeepsNamesHoldingACommaWhole)
{
    const QString hvac = QStringLiteral("Heating, Ventilation, and Air Conditioning");
    // Spaces and tabs around a name are dropped, as are pieces with nothing left in them, while a
    // line break stays part of the name, as in "Smith\n".
    const struct
    {
        QString text;
        QStringList names;
    } cases[] = {
        {"FinTech," + hvac + ",Energy", {"FinTech", hvac, "Energy"}},
        {"FinTech, " + hvac + ", Energy", {"FinTech", hvac, "Energy"}},
        {hvac, {hvac}},
        {" heating, ventilation, and air conditioning ,Apps", {"heating, ventilation, and air conditioning", "Apps"}},
        {"Heating, Ventilation", {"Heating", "Ventilation"}},
        {"Heating, Ventilation, and Air Conditioning Systems,Apps", {"Heating", "Ventilation", "and Air Conditioning Systems", "Apps"}},
        {" , ,\tFinTech\t,,", {"FinTech"}},
        {"Men's, Smith\n", {"Men's", "Smith\n"}},
        {"", {}},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(IndustryTable::splitNames(testCase.text), testCase.names) << testCase.text.toStdString();
}

TEST(IndustryTable, JoinedNamesSplitBackForEitherSeparator)
{
    // The name with commas stands in the middle, so both of its ends have to be recognised when
    // the text is split again.
    const QStringList names = {"Apps", "Heating, Ventilation, and Air Conditioning", "FinTech"};
    // Names are joined without quotes or escapes, so only splitNames, which knows the name with
    // commas, can restore the list. The default separator has no space; the ", " form below works
    // because splitNames trims.
    EXPECT_EQ(IndustryTable::joinNames(names), "Apps,Heating, Ventilation, and Air Conditioning,FinTech");
    EXPECT_EQ(IndustryTable::splitNames(IndustryTable::joinNames(names)), names);
    EXPECT_EQ(IndustryTable::splitNames(IndustryTable::joinNames(names, ", ")), names);
}

} // namespace
