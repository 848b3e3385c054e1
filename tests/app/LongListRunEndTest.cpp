// The end of a long-list run as the founder meets it through the shell: a Stop says on the long
// list how many investors the run researched and how many still wait, and the researched rows
// show their research at once; a run that finishes takes the founder to the shortlist, which says
// what the run researched.
#include "support/HeldChildren.h"
#include "ResearchNavigationFixture.h"

#include "features/csv/CSVInvestorTableModel.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "features/shortlist/InvestorTableView.h"
#include "models/CountText.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "ui/NoticeStrip.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class LongListRunEndTest : public ResearchNavigationFixture
{
protected:
    // The long list's rows of these links whose research cells read "Awaiting research...".
    static qsizetype awaitingRowsOf(CSVUploadView *screen, const QStringList &links)
    {
        const CSVInvestorTableModel *rows = screen->findChild<CSVInvestorTableView *>()->tableModel();
        qsizetype awaiting = 0;
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex reason = rows->index(row, CSVInvestorTableModel::ReasonColumn);
            if (links.contains(rows->data(reason, CSVInvestorTableModel::ImportedLinkRole).toString())
                && rows->data(reason).toString() == CSVInvestorTableModel::awaitingResearchText)
                ++awaiting;
        }
        return awaiting;
    }

    static QString noticeText(QWidget *screen, const QString &name)
    {
        auto *strip = screen ? screen->findChild<NoticeStrip *>(name) : nullptr;
        return strip && strip->isVisible() ? strip->message() : QString();
    }
};

// Stopped after a profile: the long list says how many investors the run researched and how
// many still wait, and its rows of the researched ones show their research, not "Awaiting
// research...", while the others still wait for it. The words go with their OK and at the next
// start.
TEST_F(LongListRunEndTest, AStopSaysWhatItStoppedAndTheResearchedRowsShowTheirResearch)
{
    const RunRow kind = kindNamed("long list");
    const QStringList links = sourceLinks(6);
    // Stopped on the long list as it shows the run from its start.
    ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, links));
    ASSERT_NO_FATAL_FAILURE(kind.clickStop(*this));
    ASSERT_TRUE(waitForRunToSettle(60s));
    ASSERT_TRUE(waitFor([&] { return kind.showsStopped(*this); }, 60s));

    const qsizetype researched = researchedProfilesOf(links);
    ASSERT_GE(researched, 1);
    ASSERT_LT(researched, 6) << "the Stop came before the end";
    const QString said = QStringLiteral("Research stopped: %1 researched, %2 still waiting.")
                             .arg(CountText::of(researched, QStringLiteral("investor"), QStringLiteral("investors")))
                             .arg(6 - researched);
    CSVUploadView *screen = shown<CSVUploadView>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitFor([&] { return noticeText(screen, QStringLiteral("csvRunSummary")) == said; }))
        << "the long list says: " << noticeText(screen, QStringLiteral("csvRunSummary")).toStdString();
    EXPECT_TRUE(waitFor([&] { return awaitingRowsOf(screen, links) == 6 - researched; }, 30s))
        << awaitingRowsOf(screen, links) << " rows await research, " << researched << " researched";

    // A start takes the words away; the next Stop says its own, and their OK takes them away.
    ASSERT_NO_FATAL_FAILURE(kind.start(*this, sourceLinks(1)));
    EXPECT_TRUE(waitFor([&] { return !visible(shown<CSVUploadView>(), QStringLiteral("csvRunSummary")); }));
    ASSERT_TRUE(waitFor([&] { return kind.showsRun(*this); }, 60s));
    ASSERT_NO_FATAL_FAILURE(kind.clickStop(*this));
    ASSERT_TRUE(waitForRunToSettle(60s));
    EXPECT_TRUE(waitFor([&] { return noticeText(shown<CSVUploadView>(), QStringLiteral("csvRunSummary")).startsWith(QStringLiteral("Research stopped: ")); }));
    click(shown<CSVUploadView>(), QStringLiteral("csvRunSummaryDismissButton"));
    EXPECT_FALSE(visible(shown<CSVUploadView>(), QStringLiteral("csvRunSummary")));
    ResearchQueueStore::shared().clear();
}

// A run stopped from another screen says what it stopped on the long list once the founder comes
// back to it.
TEST_F(LongListRunEndTest, ARunStoppedFromAnotherScreenSaysWhatItStoppedOnTheLongList)
{
    const RunRow kind = kindNamed("long list");
    const QStringList links = sourceLinks(6);
    ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, links));
    const ResearchScreen shortlist = researchScreens().at(1);
    {
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());
        ASSERT_NO_FATAL_FAILURE(open(shortlist.screen));
        ASSERT_TRUE(waitFor([&] { return shortlist.showsRun(*this, longListRow); }, 60s));
    }
    ASSERT_NO_FATAL_FAILURE(shortlist.clickStop(*this));
    ASSERT_TRUE(waitForRunToSettle(60s));

    ASSERT_NO_FATAL_FAILURE(open(longListRow));
    const qsizetype researched = researchedProfilesOf(links);
    ASSERT_GE(researched, 1);
    const QString said = QStringLiteral("Research stopped: %1 researched, %2 still waiting.")
                             .arg(CountText::of(researched, QStringLiteral("investor"), QStringLiteral("investors")))
                             .arg(6 - researched);
    EXPECT_TRUE(waitFor([&] { return noticeText(shown<CSVUploadView>(), QStringLiteral("csvRunSummary")) == said; }))
        << "the long list says: " << noticeText(shown<CSVUploadView>(), QStringLiteral("csvRunSummary")).toStdString();
    EXPECT_TRUE(waitFor([&] { return awaitingRowsOf(shown<CSVUploadView>(), links) == 6 - researched; }, 30s));
    ResearchQueueStore::shared().clear();
}

// A run that finishes while the long list is shown takes the founder to the shortlist, which
// says at once what the run researched and that they are on it; the words show once.
TEST_F(LongListRunEndTest, ARunThatFinishesSaysOnTheShortlistWhatItResearched)
{
    const RunRow kind = kindNamed("long list");
    const QStringList links = sourceLinks(3);
    ASSERT_NO_FATAL_FAILURE(open(longListRow));
    ASSERT_NO_FATAL_FAILURE(kind.start(*this, links));
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
    ASSERT_TRUE(waitForRunToSettle(120s));
    ASSERT_TRUE(waitFor([&] { return shell->shownScreenName() == CSVUploadController::shortlistName; }, 60s)) << "the run's end takes the founder on";
    ASSERT_EQ(researchedProfilesOf(links), 3);

    const QString said = QStringLiteral("Research finished: 3 investors researched. They are on your shortlist.");
    EXPECT_EQ(noticeText(shown<InvestorTableView>(), QStringLiteral("shortlistImportNotice")).toStdString(), said.toStdString()) << "said as the shortlist opens";
    EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Shortlist));

    ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(elsewhereRow, shortlistRow));
    EXPECT_NE(noticeText(shown<InvestorTableView>(), QStringLiteral("shortlistImportNotice")).toStdString(), said.toStdString()) << "said once";
    ResearchQueueStore::shared().clear();
}

} // namespace
