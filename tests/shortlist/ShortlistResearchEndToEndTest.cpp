// The shortlist end to end: links typed into "Add Investors" join the research queue, a batch of
// the processing queue researches them after the browser warning (the real research script on a
// demo source folder, writing to the embedded backend) and the researched investors show.
#include "ResearchRunFixture.h"

#include "DemoInvestorGenerator.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ProcessingStateManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace shortlist_research_end_to_end {

void clickButton(QWidget *parent, const QString &name)
{
    auto *button = parent ? parent->findChild<QAbstractButton *>(name) : nullptr;
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
    button->click();
}

bool presented(OverlayHost *popup)
{
    return popup && popup->isPresented();
}

} // namespace shortlist_research_end_to_end

using namespace shortlist_research_end_to_end;

class ShortlistResearchEndToEndTest : public ResearchRunFixture
{
};

TEST_F(ShortlistResearchEndToEndTest, TypedLinksAreQueuedResearchedAfterTheWarningAndShown)
{
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("2")}, {QStringLiteral("daily_limit"), QStringLiteral("10")}});
    const QStringList links = demoSourceLinks(3);
    QStringList names;
    for (const QJsonObject &investor : DemoInvestorGenerator().generate(3))
        names.append(investor.value(QStringLiteral("name")).toString());

    InvestorTableView screen;
    screen.processingQueue()->setAutomationBridge(&bridge->bridge());
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }));
    EXPECT_TRUE(screen.filteredInvestors().isEmpty());

    clickButton(&screen, QStringLiteral("addInvestorsButton"));
    ASSERT_TRUE(presented(screen.addInvestorsTriagePopup()));
    clickButton(screen.addInvestorsTriagePopup(), QStringLiteral("addLinkedInLinksOption"));
    ASSERT_TRUE(waitFor([&] { return presented(screen.manualLinkedInEntryPopup()); }));
    OverlayHost *entry = screen.manualLinkedInEntryPopup();
    auto *field = entry->findChild<QLineEdit *>(QStringLiteral("linkedInUrlField"));
    ASSERT_NE(field, nullptr);
    for (const QString &link : links) {
        QTest::keyClicks(field, link);
        clickButton(entry, QStringLiteral("addUrlButton"));
        EXPECT_TRUE(field->text().isEmpty()) << link.toStdString();
    }
    clickButton(entry, QStringLiteral("addToQueueButton"));
    ASSERT_TRUE(waitFor([&] { return presented(screen.processingQueuePopup()); }));
    EXPECT_EQ(queuedLinks(), links);
    EXPECT_FALSE(screen.processingQueue()->isProcessing()) << "research waits for the founder";

    clickButton(screen.processingQueuePopup(), QStringLiteral("startResearchButton"));
    ASSERT_TRUE(waitFor([&] { return presented(screen.browserCloseWarning()); }));
    EXPECT_FALSE(screen.processingQueue()->isProcessing()) << "nothing starts before the warning is confirmed";
    clickButton(screen.browserCloseWarning(), QStringLiteral("goButton"));
    ASSERT_TRUE(waitFor([&] { return screen.processingQueue()->batchViewModel() != nullptr; }));

    ASSERT_TRUE(waitFor(
        [&] {
            return screen.filteredInvestors().size() == links.size() && !screen.processingQueue()->isProcessing()
                && !ProcessingStateManager::isResearchRunActive();
        },
        180s))
        << screen.filteredInvestors().size() << " shown; queue: " << screen.processingQueue()->statusMessage().toStdString();
    QStringList shownNames;
    QStringList shownLinks;
    for (const Investor &investor : screen.filteredInvestors()) {
        shownNames.append(investor.name);
        shownLinks.append(investor.linkedInUrl);
    }
    EXPECT_THAT(shownNames, ::testing::UnorderedElementsAreArray(names));
    EXPECT_THAT(shownLinks, ::testing::UnorderedElementsAreArray(links));
    EXPECT_EQ(researchedToday(), 3);
    ASSERT_TRUE(waitFor([] { return ResearchQueueStore::shared().entries().isEmpty(); })) << "the sync takes researched links out of the queue";
}
