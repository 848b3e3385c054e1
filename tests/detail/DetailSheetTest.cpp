// The sheet as a whole, offscreen: which cards and message rows each kind of investor gets, and
// that every way of closing runs onClose exactly once.
#include "DetailFixture.h"

#include "features/detail/InvestorDetailView.h"
#include "features/detail/InvestorDetailViewModel.h"
#include "platform/DelayScale.h"
#include "support/StoppedBackend.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace detail_sheet_test {

// Returns the titles in the order of the widget tree, so the tests compare the order of the rows
// as well as their presence. Each messageRow must contain a messageRowTitle label, because the
// lookup result is used directly.
QStringList rowTitlesOf(const QWidget *sheet)
{
    QStringList titles;
    for (const QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("messageRow")))
        titles.append(row->findChild<QLabel *>(QStringLiteral("messageRowTitle"))->text());
    return titles;
}

// Nobody is signed in for these sheets: the status refresh on showing changes nothing.
InvestorDetailContext offlineContext()
{
    InvestorDetailContext context;
    // Only the user lookup is replaced; the other fields keep their defaults, which is enough for
    // sheets that are merely built and inspected.
    context.currentUserId = [] { return std::optional<QUuid>(); };
    return context;
}

// Clicks the status control and, in the menu it opens, the status shown as displayText.
void pickStatus(QWidget *sheet, const QString &displayText)
{
    auto *control = sheet->findChild<QPushButton *>(QStringLiteral("contactStatusMenu"));
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, so it has to
    // check the outcome of the pick itself.
    ASSERT_NE(control, nullptr);
    // A disabled button ignores the click, so no menu would open.
    ASSERT_TRUE(control->isEnabled());
    // The timer's function may hold this by reference because the click below returns only after
    // the menu has closed.
    bool picked = false;
    // The menu runs its own event loop from the press until an entry is chosen.
    QTimer::singleShot(0, control, [&picked, displayText] {
        // The timer was queued before the click, so the popup may not be up yet when it fires.
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *action : menu->actions()) {
            if (action->text() == displayText) {
                // The entry is clicked at its own place in the menu, as a user would, instead of
                // triggering the action directly.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                picked = true;
                return;
            }
        }
        // Without a matching entry the menu must be closed here, or its event loop would keep the
        // click below from returning.
        menu->close();
    });
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_TRUE(picked) << "the menu has no entry " << displayText.toStdString();
}

} // namespace detail_sheet_test

using namespace detail_sheet_test;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DetailSheetTest : public DetailFixture
{
};

// Enrichment data decides the layout: with it the sheet has the experience card and five message
// rows, without it the detailed background, the score row and two rows. The sheets are never
// shown, since the widgets can be found as soon as the constructor returns.
TEST_F(DetailSheetTest, EnrichedAndPlainInvestorsGetTheirOwnCardsAndRows)
{
    InvestorDetailView enriched(investorFor(QStringLiteral("row-1"), true), {}, offlineContext());
    EXPECT_TRUE(enriched.findChild<QWidget *>(QStringLiteral("experienceCard")));
    EXPECT_FALSE(enriched.findChild<QWidget *>(QStringLiteral("detailedBackgroundCard")));
    EXPECT_FALSE(enriched.findChild<QWidget *>(QStringLiteral("scoreRow")));
    EXPECT_EQ(enriched.findChild<QLabel *>(QStringLiteral("positionCount"))->text(), QStringLiteral("(1 position)"));
    EXPECT_EQ(rowTitlesOf(&enriched), (QStringList{QStringLiteral("LinkedIn Connection Request"), QStringLiteral("Cold Outreach"),
                                                   QStringLiteral("Follow-up #1"), QStringLiteral("Follow-up #2"), QStringLiteral("Follow-up #3")}));

    Investor plainInvestor = investorFor(QStringLiteral("row-2"), false);
    // A QLabel guesses its format by default and would render this as bold text, so the label must
    // be set to plain text explicitly.
    plainInvestor.location = QStringLiteral("<b>Lisbon</b>");
    InvestorDetailView plain(plainInvestor, {}, offlineContext());
    // Research data is shown as it is written, never read as markup.
    EXPECT_EQ(plain.findChild<QLabel *>(QStringLiteral("investorLocation"))->textFormat(), Qt::PlainText);
    EXPECT_FALSE(plain.findChild<QWidget *>(QStringLiteral("experienceCard")));
    EXPECT_TRUE(plain.findChild<QWidget *>(QStringLiteral("detailedBackgroundCard")));
    EXPECT_EQ(plain.findChild<QLabel *>(QStringLiteral("scorePercent"))->text(), QStringLiteral("72% Match"));
    EXPECT_EQ(plain.findChild<QLabel *>(QStringLiteral("matchLabel"))->text(), QStringLiteral("• Good"));
    EXPECT_EQ(rowTitlesOf(&plain), (QStringList{QStringLiteral("LinkedIn Connection Request"), QStringLiteral("LinkedIn Cold Outreach")}));

    // Without a written background or any entry there is no card that would be a bare heading.
    Investor bareInvestor = investorFor(QStringLiteral("row-4"), false);
    // Both lists are JSON text, so an empty one is a pair of brackets and not an empty string.
    bareInvestor.experiences = QStringLiteral("[]");
    bareInvestor.education = QStringLiteral("[]");
    InvestorDetailView bare(bareInvestor, {}, offlineContext());
    EXPECT_FALSE(bare.findChild<QWidget *>(QStringLiteral("detailedBackgroundCard")));
    // Only the summary differs from the sheet before, so a written background alone is enough to
    // bring the card back.
    bareInvestor.detailedExperienceEducationSummary = QStringLiteral("Twenty years in fintech.");
    InvestorDetailView summarised(bareInvestor, {}, offlineContext());
    EXPECT_TRUE(summarised.findChild<QWidget *>(QStringLiteral("detailedBackgroundCard")));
}

// Each way of closing gets a fresh window and counter. The count is checked straight after the
// click, which shows that onClose runs during it, and again once the overlay is gone, so that its
// destruction cannot call onClose a second time.
TEST_F(DetailSheetTest, TheCloseButtonAndTheBackdropEachCloseOnce)
{
    for (const bool byBackdrop : {false, true}) {
        QWidget window;
        // The window has to be larger than the card, or no backdrop would be left to click.
        window.resize(1200, 900);
        window.show();
        int closes = 0;
        QPointer<InvestorDetailView> sheet =
            InvestorDetailView::present(&window, investorFor(QStringLiteral("row-3"), false), [&closes] { ++closes; }, offlineContext());
        // The sheet's parent is the backdrop around it. Both pointers are guarded because closing
        // deletes these widgets while the test still refers to them.
        QPointer<QWidget> overlay = sheet->parentWidget();
        // The point (5, 5) lies in the overlay's corner, away from the card.
        if (byBackdrop)
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("investorDetailCloseButton")), Qt::LeftButton);
        EXPECT_EQ(closes, 1) << byBackdrop;
        EXPECT_TRUE(QTest::qWaitFor([&overlay] { return overlay.isNull(); }, 5000));
        EXPECT_EQ(closes, 1);
        // Each way logs its own line, which shows that the intended handler ran and not the other
        // one.
        EXPECT_TRUE(m_console->text().contains(byBackdrop ? QStringLiteral("🔍 Background tapped - closing popup")
                                                          : QStringLiteral("🔍 Close button tapped")));
    }
}

// The two headlines are compared without surrounding spaces, so a derived one that differs only by
// a trailing space is not shown again. When they do differ, the derived headline comes first and
// the stored one stays, even if it is only N/A.
TEST_F(DetailSheetTest, TheHeadlineShowsOnceAndTheDerivedOneOnlyWhenItSaysSomethingElse)
{
    struct HeadlineCase
    {
        QString stored;
        QString derived;
        QStringList shown;
    };
    const QList<HeadlineCase> cases{
        {QStringLiteral("Partner at Kavi"), QStringLiteral("Partner at Kavi"), {QStringLiteral("Partner at Kavi")}},
        {QStringLiteral("Partner at Kavi"), QStringLiteral("Partner at Kavi "), {QStringLiteral("Partner at Kavi")}},
        {QStringLiteral("N/A"), QStringLiteral("Angel investor"), {QStringLiteral("Angel investor"), QStringLiteral("N/A")}},
    };
    for (const HeadlineCase &entry : cases) {
        SCOPED_TRACE(entry.derived.toStdString());
        Investor investor = investorFor(QStringLiteral("row-3"), false);
        investor.headline = entry.stored;
        investor.displayHeadline = entry.derived;
        InvestorDetailView sheet(investor, {}, offlineContext());
        QStringList shown;
        for (const QLabel *label : sheet.findChildren<QLabel *>()) {
            // Looks at all labels of the sheet and adds each at most once, so a headline repeated
            // in a second label would appear twice in the list and fail the comparison.
            if (label->text().trimmed() == entry.stored.trimmed() || label->text().trimmed() == entry.derived.trimmed())
                shown.append(label->text().trimmed());
        }
        EXPECT_EQ(shown, entry.shown);
    }
}

// A status picked while the backend cannot be reached keeps the stored status on the sheet, says
// why under the control and lets the founder pick again once the backend is back.
TEST_F(DetailSheetTest, AStatusThatCannotBeStoredSaysWhyAndCanBePickedAgain)
{
    const QString rowId = insertProfileRow();
    InvestorDetailView sheet(investorFor(rowId, false), {}, InvestorDetailContext::fromAuthService());
    sheet.resize(InvestorDetailView::cardWidth, InvestorDetailView::cardHeight);
    sheet.show();
    // Showing the sheet starts a status refresh. Waiting for its log line keeps it from still
    // being under way when the backend is stopped.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_console->text().contains(QStringLiteral("🔄 Refreshed contactStatus from database: ")); }));
    auto *status = sheet.findChild<QLabel *>(QStringLiteral("contactStatusText"));
    auto *notice = sheet.findChild<QLabel *>(QStringLiteral("statusNotChangedNotice"));
    auto *control = sheet.findChild<QPushButton *>(QStringLiteral("contactStatusMenu"));
    ASSERT_TRUE(status && notice && control);
    EXPECT_EQ(status->text(), QStringLiteral("Not Contacted"));
    EXPECT_FALSE(notice->isVisible());

    // The backend is down from here until restart is called.
    StoppedBackend stopped;
    pickStatus(&sheet, QStringLiteral("Replied"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_console->text().contains(QStringLiteral("❌ Error updating contact status: ")); }, 20000));
    EXPECT_TRUE(control->isEnabled());
    // The picked status must not remain on the sheet, because the database never received it.
    EXPECT_EQ(status->text(), QStringLiteral("Not Contacted"));
    EXPECT_TRUE(notice->isVisible());
    // Only the beginning is compared, which leaves room for further detail after it.
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Status not changed: Dorizozo's built-in server did not answer."))) << notice->text().toStdString();

    ASSERT_TRUE(stopped.restart());
    pickStatus(&sheet, QStringLiteral("Replied"));
    // The label is polled because the click only starts the update, and the answer arrives later
    // through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([status] { return status->text() == QStringLiteral("Replied"); }, 20000));
    EXPECT_FALSE(notice->isVisible());
    // The sheet shows Replied, but the row holds the lower-case form.
    EXPECT_EQ(readRow(rowId).value(QStringLiteral("outreach_status")).toString(), QStringLiteral("replied"));
}
