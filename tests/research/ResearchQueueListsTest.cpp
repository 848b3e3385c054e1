#include "ResearchFixture.h"

#include "services/research/ResearchQueueLists.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace {

QList<InvestorData> listsQueue(const QStringList &links)
{
    QList<InvestorData> entries;
    for (const QString &link : links)
        entries.append(InvestorData::pending(link));
    return entries;
}

} // namespace

TEST(ResearchQueueListsTest, OnlyRowsWithALinkAndAReasonOrAMissingProfileMarkerCountAsDone)
{
    const QList<ProcessedInvestorCheck> researched = {
        {QStringLiteral("https://www.linkedin.com/in/Ada/"), QStringLiteral("Fits")},
        {QStringLiteral("https://linkedin.com/in/bo"), QString()},
        {QStringLiteral("https://linkedin.com/in/cy"), std::nullopt},
        {std::nullopt, QStringLiteral("Fits")},
    };
    EXPECT_EQ(ResearchQueueLists::processedProfileURLs(researched), QStringList{QStringLiteral("www.linkedin.com/in/ada")});

    const QList<ProfileNotFoundCheck> rows = {
        {QStringLiteral("https://linkedin.com/in/a"), QStringLiteral("Ada (Profile Not Found)"), std::nullopt},
        {QStringLiteral("https://linkedin.com/in/b"), QStringLiteral("Bo"), QStringLiteral("This LinkedIn Profile No Longer Exists")},
        {QStringLiteral("https://linkedin.com/in/c"), std::nullopt, QStringLiteral("profile no longer available")},
        {QStringLiteral("https://linkedin.com/in/d"), QStringLiteral("Di"), QStringLiteral("Investor")},
        {QString(), QStringLiteral("(Profile Not Found)"), std::nullopt},
    };
    EXPECT_EQ(ResearchQueueLists::profileNotFoundURLs(rows),
              QStringList({QStringLiteral("linkedin.com/in/a"), QStringLiteral("linkedin.com/in/b"), QStringLiteral("linkedin.com/in/c")}));
}

TEST(ResearchQueueListsTest, RemovingDoneLinksComparesNormalisedFormsAndSaysWhichWent)
{
    QList<InvestorData> queue = listsQueue({QStringLiteral("HTTPS://LinkedIn.com/in/Ada/"), QStringLiteral("https://linkedin.com/in/bo"),
                                            QStringLiteral("https://www.linkedin.com/in/ada")});
    ConsoleCapture console;
    ResearchQueueLists::removeAlreadyProcessed(queue, {QStringLiteral("linkedin.com/in/ada")});
    EXPECT_EQ(linksOf(queue), QStringList({QStringLiteral("https://linkedin.com/in/bo"), QStringLiteral("https://www.linkedin.com/in/ada")}))
        << "the www. form is another key";
    EXPECT_EQ(console.text(), QStringLiteral("🔄 ProcessingQueueManager: Removing already processed investor from queue: HTTPS://LinkedIn.com/in/Ada/\n"));

    QList<InvestorData> untouched = queue;
    ResearchQueueLists::removeAlreadyProcessed(untouched, {});
    EXPECT_EQ(untouched.size(), 2);
}

TEST(ResearchQueueListsTest, FiltersKeepOrderAndDuplicatesAndTreatAnEmptySetAsNothingOrEverything)
{
    const QList<InvestorData> queue = listsQueue({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("C")});
    EXPECT_EQ(linksOf(ResearchQueueLists::processedEntries(queue, {QStringLiteral("a")})), QStringList({"a", "a"}));
    EXPECT_TRUE(ResearchQueueLists::processedEntries(queue, {}).isEmpty());
    EXPECT_EQ(linksOf(ResearchQueueLists::entriesNotIn(queue, {QStringLiteral("a"), QStringLiteral("c")})), QStringList({"b", "C"}));
    EXPECT_EQ(ResearchQueueLists::entriesNotIn(queue, {}).size(), 4);
    EXPECT_EQ(ResearchQueueLists::normalizedQueueLinks(listsQueue({QStringLiteral("https://LinkedIn.com/in/X/")})),
              QStringList{QStringLiteral("linkedin.com/in/x")});

    Investor::Values first;
    first.supabaseId = QStringLiteral("row-1");
    Investor::Values second;
    second.supabaseId = QStringLiteral("row-2");
    const QList<Investor> investors = {Investor(first), Investor(second)};
    EXPECT_EQ(ResearchQueueLists::positionById(investors, QStringLiteral("row-2")), 1);
    EXPECT_FALSE(ResearchQueueLists::positionById(investors, QStringLiteral("row-3")).has_value());
    EXPECT_EQ(ResearchQueueLists::entriesWithKeysIn(investors, {QStringLiteral("row-2")}).size(), 1);
}
