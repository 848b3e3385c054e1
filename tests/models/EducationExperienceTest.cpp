/*
 * Checks how education entries are read from JSON text and how education and experience entries
 * are compared. An entry's id is looser than its equality: it joins only the first two fields, so
 * different entries may share one.
 */
#include "models/Education.h"
#include "models/Experience.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(Education, OptionalFieldsAbsentWhenMissingOrNull)
{
    // The first entry lacks the optional keys and the second has them as null; both must read as
    // absent. The extra key is ignored.
    const Decoded<QList<Education>> list = Education::listFromJsonText(QStringLiteral(
        "[{\"institution_name\": \"ETH\", \"degree\": \"MSc\"},"
        " {\"institution_name\": \"TUM\", \"degree\": \"BSc\", \"field_of_study\": null, \"date_range\": null, \"extra\": 1}]"));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 2);
    EXPECT_FALSE(list->at(0).field_of_study.has_value());
    EXPECT_FALSE(list->at(1).date_range.has_value());
}

TEST(Education, OneBadElementMakesTheTextUnreadable)
{
    // Empty text counts as unreadable, not as an empty list, and a single object is not taken as a
    // list of one.
    const std::pair<const char *, const char *> cases[] = {
        {"missing degree", "[{\"institution_name\": \"ETH\", \"degree\": \"MSc\"}, {\"institution_name\": \"TUM\"}]"},
        {"number field", "[{\"institution_name\": \"ETH\", \"degree\": \"MSc\", \"date_range\": 2019}]"},
        {"not an array", "{\"institution_name\": \"ETH\", \"degree\": \"MSc\"}"},
        {"empty text", ""},
    };
    for (const auto &[name, text] : cases)
        EXPECT_FALSE(Education::listFromJsonText(QString::fromUtf8(text)).ok()) << name;
}

TEST(Education, IdJoinsTheFirstTwoFields)
{
    // The fields are joined without a separator, so "ABC" cut at different places gives the same
    // id.
    EXPECT_EQ((Education{"ABC", "", {}, {}}).id(), (Education{"AB", "C", {}, {}}).id());
}

TEST(Experience, EqualityAndHashCoverEveryField)
{
    // a and b differ only in the third field, which the id leaves out, so their ids match although
    // the entries are not equal.
    const Experience a{"Partner", "Northwind", QStringLiteral("2019 - 2021"), {}, {}};
    const Experience b{"Partner", "Northwind", QStringLiteral("2022 - now"), {}, {}};
    // Differs from a only by an empty text where a has no value; the two must not count as equal.
    const Experience emptyLocation{"Partner", "Northwind", QStringLiteral("2019 - 2021"), QString(""), {}};
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_NE(a, emptyLocation);
    const Experience copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_EQ(qHash(copy), qHash(a));
    const QSet<Experience> set{a, b, emptyLocation, copy};
    // Four entries go in and copy equals a, so three remain. This needs equal entries to have
    // equal hashes as well.
    EXPECT_EQ(set.size(), 3);
}

} // namespace
