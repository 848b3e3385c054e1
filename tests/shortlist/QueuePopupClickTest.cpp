// The founder adds LinkedIn links on the shortlist and double-clicks "Start Research" in the queue
// sheet that follows: the first click starts the research and closes the sheet, and the second
// reaches nothing of the shortlist behind it (no investor's detail opens, no row changes).
#include "ResearchRunFixture.h"

#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Looks at the screen as a user would: a button counts once it can be clicked, a sheet once it is
// presented.
class QueuePopupClickTest : public ResearchRunFixture
{
protected:
    // A null popup reads as not presented, so the test can poll for a sheet that does not exist
    // yet.
    static bool presented(const OverlayHost *popup) { return popup && popup->isPresented(); }

    // Returns null for a null parent, an unknown name, or a button that is hidden or disabled,
    // which lets waitFor call it repeatedly until the button is ready. The first child of that
    // name decides.
    static QAbstractButton *button(QWidget *parent, const QString &name)
    {
        auto *found = parent ? parent->findChild<QAbstractButton *>(name) : nullptr;
        return found && found->isVisible() && found->isEnabled() ? found : nullptr;
    }

    // Whether an investor's detail sheet lies over the shortlist.
    static bool detailOpen(const InvestorTableView &screen)
    {
        // The search covers the whole top-level window, so an overlay that is not a child of the
        // screen itself is found too.
        const QList<OverlayHost *> overlays = screen.window()->findChildren<OverlayHost *>(QStringLiteral("investorDetailOverlay"));
        return std::any_of(overlays.cbegin(), overlays.cend(), [](const OverlayHost *overlay) { return overlay->isPresented(); });
    }
};

TEST_F(QueuePopupClickTest, ADoubleClickOnStartResearchStartsItAndReachesNothingBehindTheSheet)
{
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("2")}, {QStringLiteral("daily_limit"), QStringLiteral("10")}});
    // Enough researched investors on the shortlist to lie under every button of the sheet.
    for (const QString &link : sourceLinks(24))
        addResearchedRow(link, {{QStringLiteral("name"), link.section(QLatin1Char('/'), -1)},
                                {QStringLiteral("reason"), QStringLiteral("Researched before")},
                                {QStringLiteral("headline"), QStringLiteral("Angel investor")},
                                {QStringLiteral("location"), QStringLiteral("Lisbon, Portugal")}});
    const QString added = sourceLinks(1).first();

    InvestorTableView screen;
    // The queue gets its bridge before the screen shows, so it is in place when the click starts
    // the research.
    screen.processingQueue()->setAutomationBridge(&bridge->bridge());
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Both conditions are needed: a screen that has not begun loading could also report that it is
    // not loading, but it would not have 24 investors.
    ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading() && screen.filteredInvestors().size() == 24; }, 30s));

    QTest::mouseClick(button(&screen, QStringLiteral("addInvestorsButton")), Qt::LeftButton);
    ASSERT_TRUE(presented(screen.addInvestorsTriagePopup()));
    QTest::mouseClick(button(screen.addInvestorsTriagePopup(), QStringLiteral("addLinkedInLinksOption")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return presented(screen.manualLinkedInEntryPopup()); }));
    OverlayHost *entry = screen.manualLinkedInEntryPopup();
    QTest::keyClicks(entry->findChild<QLineEdit *>(QStringLiteral("linkedInUrlField")), added);
    QTest::mouseClick(button(entry, QStringLiteral("addUrlButton")), Qt::LeftButton);
    QTest::mouseClick(button(entry, QStringLiteral("addToQueueButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return presented(screen.processingQueuePopup()); }));
    QAbstractButton *start = nullptr;
    // The lambda stores the pointer as well as testing it, so start is non-null once this
    // assertion has passed.
    ASSERT_TRUE(waitFor([&] { return (start = button(screen.processingQueuePopup(), QStringLiteral("startResearchButton"))) != nullptr; }));
    // The point is taken in screen coordinates while the sheet is still open, because the first
    // click closes it and the second must land on the same spot.
    const QPoint where = start->mapTo(&screen, start->rect().center());

    // An investor's row lies under the button: the second click would land on it.
    QListView *list = screen.table()->listView();
    // indexAt expects viewport coordinates, hence the conversion from the screen's.
    const QModelIndex behind = list->indexAt(list->viewport()->mapFrom(&screen, where));
    ASSERT_TRUE(behind.isValid());
    auto *rows = qobject_cast<ShortlistTableModel *>(list->model());
    ASSERT_EQ(rows->kind(behind.row()), ShortlistTableModel::RowKind::Investor);
    // A copy from before the click, to compare with the row afterwards.
    const Investor underneath = rows->investorAt(behind.row());

    // The clicks go to the window rather than to the button, so Qt picks the receiver by position.
    // Sent to the button widget, the second click would never be offered to the row behind.
    QTest::mouseDClick(screen.windowHandle(), Qt::LeftButton, {}, where);
    EXPECT_FALSE(presented(screen.processingQueuePopup()));
    ASSERT_TRUE(waitFor([&] { return screen.processingQueue()->batchViewModel() != nullptr; }, 30s)) << "the research started";
    // Delivers what the second click may have posted; without it a detail that opens through a
    // queued event could be missed by the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(detailOpen(screen)) << "an investor's detail opened behind the sheet";
    EXPECT_TRUE(screen.viewModel()->selectedInvestors().isEmpty());
    // Found by id and not by row number, since the started research may add rows or move them.
    const auto shown = std::find_if(screen.filteredInvestors().cbegin(), screen.filteredInvestors().cend(),
                                    [&](const Investor &investor) { return investor.supabaseId() == underneath.supabaseId(); });
    ASSERT_NE(shown, screen.filteredInvestors().cend());
    EXPECT_EQ(shown->reachedOut, underneath.reachedOut);

    // The run ends before the screen is destroyed, and the shared store is emptied so that no
    // entry reaches the next test.
    ASSERT_TRUE(waitForRunToSettle(120s));
    ResearchQueueStore::shared().clear();
}
