/*
 * Checks the short list of step 2, from the rules that choose its rows up to the painted view.
 * Static functions decide the mode, the kind of each row and the fit shown, and are tested on
 * values made in memory. The view model loads the selected investors and their researched profiles
 * from the store; a completion check then records the links left without a profile. A direct call,
 * an end-of-run log line or the list appearing after the research can lead to that check. The view
 * tests wait for the expected content before they look at widgets.
 */
#include "DashboardFixture.h"
#include "PaintedColumns.h"

#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/ShortListRowDelegate.h"
#include "features/dashboard/ShortListView.h"
#include "features/dashboard/ShortListViewModel.h"
#include "features/dashboard/StepMatches.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

class ShortListTest : public DashboardFixture
{
protected:
    // Built in memory and not stored. The link is optional because a missing link and an empty one
    // are separate cases for researchRows.
    static AngelInvestor linkedAngel(const QString &name, const std::optional<QString> &linkedin)
    {
        AngelInvestor investor;
        investor.id = UuidText::random();
        investor.name = name;
        investor.linkedin = linkedin;
        return investor;
    }

    // The name doubles as the id, so two profiles with different names have different ids even
    // when they share a link.
    static Investor researched(const QString &name, const QString &link)
    {
        Investor::Values values;
        values.supabaseId = name;
        values.name = name;
        values.linkedInUrl = link;
        return Investor(values);
    }

    // Reduces the rows to their kinds, so that one comparison covers number, order and kind
    // together.
    static QList<ShortListViewModel::ResearchRowKind> kindsOf(const QList<ShortListViewModel::ResearchRow> &rows)
    {
        QList<ShortListViewModel::ResearchRowKind> kinds;
        for (const auto &row : rows)
            kinds.append(row.kind);
        return kinds;
    }
};

TEST_F(ShortListTest, ModeFollowsResearchStateAndStatus)
{
    using Mode = ShortListViewModel::Mode;
    // The opening words of the status are matched with their capital letter: the lower-case text
    // in the last case falls back to preparation. Either flag alone gives research, even with an
    // empty status.
    EXPECT_EQ(ShortListViewModel::modeFor(false, false, QStringLiteral("Ready to research top 12 investors")), Mode::research);
    EXPECT_EQ(ShortListViewModel::modeFor(true, false, QString()), Mode::research);
    EXPECT_EQ(ShortListViewModel::modeFor(false, true, QString()), Mode::research);
    EXPECT_EQ(ShortListViewModel::modeFor(false, false, QStringLiteral("ready to research")), Mode::preparation);

    using Content = ShortListViewModel::PreparationContent;
    struct Case
    {
        Step2LoadingState state;
        qsizetype loaded;
        qint64 finalCount;
        Content content;
        int placeholders;
    };
    // While rows load, placeholders stand for those still to come, up to 20: 5 of 40 leaves 35 and
    // gives 20, 30 of 40 gives 10, and 45 of 40 gives 0 rather than a negative number. Calculating
    // gives 10 although 40 are expected, and a completed load gives none even when fewer rows
    // arrived than were counted.
    for (const Case &row : {Case{Step2LoadingState::Idle, 0, 0, Content::readyToLoad, 0}, Case{Step2LoadingState::Calculating, 0, 40, Content::placeholders, 10},
                            Case{Step2LoadingState::LoadingRows, 5, 40, Content::rows, 20}, Case{Step2LoadingState::LoadingRows, 30, 40, Content::rows, 10},
                            Case{Step2LoadingState::LoadingRows, 45, 40, Content::rows, 0}, Case{Step2LoadingState::Completed, 5, 40, Content::rows, 0},
                            Case{Step2LoadingState::Error, 0, 0, Content::failed, 0}}) {
        const auto rows = ShortListViewModel::preparationRows(row.state, row.loaded, row.finalCount);
        EXPECT_EQ(rows.content, row.content);
        // The cases have no names, so the loaded and final counts tell which one failed.
        EXPECT_EQ(rows.placeholders, row.placeholders) << row.loaded << "/" << row.finalCount;
    }
}

TEST_F(ShortListTest, EachInvestorGetsItsRow)
{
    using Kind = ShortListViewModel::ResearchRowKind;
    // The first two links are written differently but lead to the same profile. The last two cover
    // an absent link and an empty one.
    const QList<AngelInvestor> investors = {linkedAngel(QStringLiteral("Ada"), QStringLiteral("https://www.linkedin.com/in/ada/")),
                                            linkedAngel(QStringLiteral("Ada twin"), QStringLiteral("linkedin.com/in/ADA")),
                                            linkedAngel(QStringLiteral("Bo"), QStringLiteral("linkedin.com/in/bo")),
                                            linkedAngel(QStringLiteral("No link"), std::nullopt),
                                            linkedAngel(QStringLiteral("Empty link"), QString())};
    // Two profiles share Ada's link, to settle which of them is used. Nameless has an empty link,
    // which must not match the investor whose link is empty too.
    const QList<Investor> found = {researched(QStringLiteral("Ada first"), QStringLiteral("linkedin.com/in/ada")),
                                   researched(QStringLiteral("Ada second"), QStringLiteral("linkedin.com/in/ada")),
                                   researched(QStringLiteral("Nameless"), QString())};
    const QSet<QString> missing = {QStringLiteral("linkedin.com/in/bo"), QString()};

    // With both flags off, an investor without a profile is a placeholder. That holds even for Bo,
    // whose link is already in the missing set.
    const auto pending = ShortListViewModel::researchRows(investors, found, false, missing, false);
    EXPECT_EQ(kindsOf(pending), (QList<Kind>{Kind::researched, Kind::researched, Kind::placeholder, Kind::placeholder, Kind::placeholder}));
    // The twin's row points at the first profile found for the link, not at the second.
    EXPECT_EQ(pending[1].researchedIndex, 0);
    // Setting the last flag alone turns the placeholders into nothing. With the third argument set
    // as well, the same investors become unavailable. The researched rows stay as they are in both
    // cases.
    EXPECT_EQ(kindsOf(ShortListViewModel::researchRows(investors, found, false, missing, true)),
              (QList<Kind>{Kind::researched, Kind::researched, Kind::nothing, Kind::nothing, Kind::nothing}));
    EXPECT_EQ(kindsOf(ShortListViewModel::researchRows(investors, found, true, missing, true)),
              (QList<Kind>{Kind::researched, Kind::researched, Kind::unavailable, Kind::unavailable, Kind::unavailable}));

    // Percentages are cut, not rounded: 0.655 gives 65 and is no match, while 0.66 gives 66 and is
    // one. A stored isMatch of false outweighs even a score of 0.9.
    const auto fit = [](double score, std::optional<bool> isMatch) { return StepMatches::fitOf({QStringLiteral("id"), score, isMatch, std::nullopt}); };
    EXPECT_EQ(fit(0.655, std::nullopt), (MatchedInvestorData{65, false, std::nullopt, false}));
    EXPECT_EQ(fit(0.66, std::nullopt), (MatchedInvestorData{66, true, std::nullopt, false}));
    EXPECT_EQ(fit(0.9, false), (MatchedInvestorData{90, false, std::nullopt, false}));

    // Researched rows follow a different threshold: 0.65 is already a match here, while fitOf
    // refuses 0.655. A negative or absent score means there is no fit to show, but 0.0 is a real
    // score and gives 0.
    EXPECT_FALSE(ShortListRowDelegate::researchedFit(-0.1));
    EXPECT_FALSE(ShortListRowDelegate::researchedFit(std::nullopt));
    EXPECT_EQ(ShortListRowDelegate::researchedFit(0.0)->score, 0);
    EXPECT_TRUE(ShortListRowDelegate::researchedFit(0.65)->isMatch);
    EXPECT_FALSE(ShortListRowDelegate::researchedFit(0.649)->isMatch);
}

TEST_F(ShortListTest, LoadsThousandAndOneInvestorsWithTheirFitsAndTheNewestResearchedRows)
{
    // One row more than a thousand, so a load that stopped at a thousand would miss the count
    // expected below. Names are padded to four digits, as in Angel 0007, so their text order
    // equals their index order; the links are not padded.
    QList<QJsonObject> rows;
    for (int index = 0; index < 1001; ++index)
        rows.append({{QStringLiteral("name"), QStringLiteral("Angel %1").arg(index, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/angel-%1").arg(index)}});
    const QList<QUuid> ids = addInvestors(rows);
    addMatch(ids[0], 0.655);
    addMatch(ids[1000], 0.9);
    // One live row per link (the servers refuse a second): it is read, and the archived rows of
    // the same link (deleted, older or newer) and another user's rows never are.
    addProfile(QStringLiteral("https://www.linkedin.com/in/angel-0/"),
               {{QStringLiteral("name"), QStringLiteral("Old Ada")}, {QStringLiteral("short_reason"), QStringLiteral("Old.")},
                {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")}, {QStringLiteral("archived"), true}});
    addProfile(QStringLiteral("linkedin.com/in/angel-0"), {{QStringLiteral("name"), QStringLiteral("New Ada")}, {QStringLiteral("short_reason"), QStringLiteral("New.")},
                                                           {QStringLiteral("created_at"), QStringLiteral("2026-02-01T00:00:00Z")}});
    addProfile(QStringLiteral("linkedin.com/in/angel-0"), {{QStringLiteral("name"), QStringLiteral("Newest, no reason")},
                                                           {QStringLiteral("created_at"), QStringLiteral("2026-03-01T00:00:00Z")}, {QStringLiteral("archived"), true}});
    addProfile(QStringLiteral("linkedin.com/in/angel-1"), {{QStringLiteral("name"), QStringLiteral("Archived")}, {QStringLiteral("short_reason"), QStringLiteral("x")},
                                                           {QStringLiteral("archived"), true}});
    // Neither this row nor the next has a reason. The name marks this one as not found, which is
    // enough to give it a row in the list, while the next stays unfinished and gets none.
    addProfile(QStringLiteral("linkedin.com/in/angel-2"), {{QStringLiteral("name"), QStringLiteral("Cy (Profile Not Found)")}});
    addProfile(QStringLiteral("linkedin.com/in/angel-3"), {{QStringLiteral("name"), QStringLiteral("Unfinished")}});

    auto dashboard = makeDashboard();
    QStringList idTexts;
    for (const QUuid &id : ids)
        idTexts.append(UuidText::upper(id));
    dashboard->setStep2InvestorsToResearch(idTexts);
    ShortListViewModel shortList(dashboard.get());
    // applyDailyLimitAndSorting leaves this flag set, so the load has to clear it itself. Setting
    // it here makes that visible.
    dashboard->setShouldStopBackgroundLoading(true);
    ASSERT_TRUE(runVoidTask(shortList.loadFilteredLongListInvestors()));
    EXPECT_FALSE(dashboard->shouldStopBackgroundLoading());
    ASSERT_EQ(shortList.filteredLongListInvestors().size(), 1001);
    // Investors without a match row get no entry, so a lookup by id can come up empty.
    EXPECT_EQ(shortList.matchedInvestorData().size(), 2);
    // The keys are upper-case id texts, and 0.655 is cut to 65 as in fitOf.
    EXPECT_EQ(shortList.matchedInvestorData().value(UuidText::upper(ids[0])).score, 65);

    ASSERT_TRUE(runVoidTask(shortList.loadExistingDataImmediately()));
    QStringList names;
    for (const Investor &investor : shortList.progressiveInvestors())
        names.append(investor.name);
    // The not-found entry becomes a row of its own, named as the researched investor model names it.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], QStringLiteral("New Ada"));
    EXPECT_TRUE(names[1].startsWith(QStringLiteral("This investor is no longer active")));
    EXPECT_EQ(dashboard->step2CompletedProfiles().size(), 2);
    // This link has a live row without a reason. It is recorded as processed although it adds
    // nothing to the list.
    EXPECT_TRUE(shortList.processedLinkedInUrls().contains(QStringLiteral("linkedin.com/in/angel-3")));

    // A second pass adds nothing.
    ASSERT_TRUE(runVoidTask(shortList.loadExistingDataImmediately()));
    EXPECT_EQ(shortList.progressiveInvestors().size(), 2);

    shortList.checkForMissingProfilesAfterCompletion();
    EXPECT_TRUE(shortList.isProcessingComplete());
    // 1001 links less the 2 that have a row in the list.
    EXPECT_EQ(shortList.missingProfilesAfterCompletion().size(), 999);
    EXPECT_FALSE(shortList.missingProfilesAfterCompletion().contains(QStringLiteral("linkedin.com/in/angel-0")));
}

TEST_F(ShortListTest, ANewerLongListLoadReplacesAnOlderOne)
{
    const QString a = addLinkedInvestor(QStringLiteral("Ann"), QStringLiteral("linkedin.com/in/ann"));
    const QString b = addLinkedInvestor(QStringLiteral("Ben"), QStringLiteral("linkedin.com/in/ben"));
    auto dashboard = makeDashboard();
    ShortListViewModel shortList(dashboard.get());
    dashboard->setStep2InvestorsToResearch({a});
    // Started but not awaited, so its answer may still be on the way when the selection changes.
    // The test calls no second load: setting the new selection has to be enough to bring Ben in.
    shortList.loadFilteredLongListInvestors();
    dashboard->setStep2InvestorsToResearch({b});
    ASSERT_TRUE(waitFor([&] { return shortList.filteredLongListInvestors().size() == 1; }));
    // Keeps the event loop running a little longer, so a late answer for Ann would have time to
    // arrive and fail the checks below.
    QTest::qWait(50);
    ASSERT_EQ(shortList.filteredLongListInvestors().size(), 1);
    EXPECT_EQ(shortList.filteredLongListInvestors()[0].name, QStringLiteral("Ben"));
}

TEST_F(ShortListTest, EndOfRunLinesArmOneCompletionCheck)
{
    auto dashboard = makeDashboard();
    ShortListViewModel shortList(dashboard.get());
    // Has to exist before the lines are posted, because the number of checks is counted in the
    // captured output.
    ConsoleCapture console;
    // The armed flag is read straight after posting, without a wait, so the expectations rely on
    // the line being delivered before post returns.
    const auto post = [](const QString &line) { NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), line}}); };
    // This line looks much like the next ones but does not mark the end of the run, so nothing may
    // be armed by it.
    post(QStringLiteral("PROGRESS:COMPLETE"));
    EXPECT_FALSE(shortList.isCompletionCheckArmed());
    // Three end-of-run lines in a row must lead to a single check. A check for each line would
    // print its heading three times.
    post(QStringLiteral("PROGRESS:ALL_COMPLETE"));
    post(QStringLiteral("PROGRESS:FINISHED"));
    post(QStringLiteral("PROGRESS:REDIRECT:INVESTOR_TABLE Successfully saved profile to Supabase"));
    EXPECT_TRUE(shortList.isCompletionCheckArmed());
    ASSERT_TRUE(waitFor([&] { return shortList.isProcessingComplete(); }));
    EXPECT_EQ(console.text().count(QStringLiteral("🔍 MISSING PROFILES CHECK")), 1);

    // Another end-of-run line after a finished check, handed straight to the handler. Leaving the
    // list must cancel whatever it armed, so that no check runs for a list no longer on screen.
    shortList.onBrowserLogUpdate(QStringLiteral("PROGRESS:ALL_COMPLETE"));
    shortList.disappear();
    EXPECT_FALSE(shortList.isCompletionCheckArmed());
}

TEST_F(ShortListTest, AShortListShownAfterTheResearchMarksTheInvestorsItCouldNotResearchUnavailable)
{
    // Ada gets a finished profile and Bo gets none, so Bo's link is the one that has to be
    // reported.
    const QList<QUuid> ids = addInvestors({{{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/angel-a")}},
                                           {{QStringLiteral("name"), QStringLiteral("Bo")}, {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/angel-b")}}});
    addProfile(QStringLiteral("linkedin.com/in/angel-a"), {{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("short_reason"), QStringLiteral("Fits.")}});
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch({UuidText::upper(ids[0]), UuidText::upper(ids[1])});
    // Ends the research before the view model exists, so the model has to learn of the end from
    // the dashboard's state and not from a log line.
    dashboard->finalizeResearch();

    // The list appears once the run has ended: no end-of-run line will come any more.
    ShortListViewModel shortList(dashboard.get());
    shortList.appear();
    ASSERT_TRUE(waitFor([&] { return shortList.isProcessingComplete(); }));
    EXPECT_EQ(shortList.missingProfilesAfterCompletion(), QSet<QString>{QStringLiteral("linkedin.com/in/angel-b")});
}

// Every kind of research row stands on the header's columns: a researched investor, one still
// researched (a placeholder) and, once the run is over, one research found nothing for.
TEST_F(ShortListTest, EveryKindOfResearchRowStandsUnderTheHeader)
{
    const QString ada = addLinkedInvestor(QStringLiteral("Ada"), QStringLiteral("linkedin.com/in/angel-a"));
    const QString bo = addLinkedInvestor(QStringLiteral("Bo Pending"), QStringLiteral("linkedin.com/in/angel-b"));
    addProfile(QStringLiteral("linkedin.com/in/angel-a"),
               {{QStringLiteral("name"), QStringLiteral("Ada Researched")}, {QStringLiteral("headline"), QStringLiteral("Partner at Green Seed")},
                {QStringLiteral("location"), QStringLiteral("Lisbon")}, {QStringLiteral("short_reason"), QStringLiteral("Backs storage.")}});
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch({ada, bo});
    // A status that begins with these words puts the list in research mode even though no research
    // is running, as the mode test above shows.
    dashboard->setStep2ResearchStatus(QStringLiteral("Ready to research top 2 investors"));
    ShortListView view(dashboard.get());
    view.resize(1100, 600);
    view.show();
    // Both selected investors need a row before any column can be compared, and a hidden list
    // would paint none.
    ASSERT_TRUE(waitFor([&] { return view.researchList()->isVisible() && view.researchList()->model()->rowCount() == 2; }));
    // Run to its end here, so that Ada's row holds her researched texts before the columns are
    // read, while Bo stays a placeholder.
    ASSERT_TRUE(runVoidTask(view.viewModel()->loadExistingDataImmediately()));
    ASSERT_EQ(view.viewModel()->progressiveInvestors().size(), 1);

    const PaintedColumns pending(&view);
    // The name of an investor without a profile starts 16 + 6 = 22 further in than its column. A
    // researched name starts at the column's edge, so Ada is checked without this offset.
    const double markWidth = 16 + 6;
    pending.expectLeading(QStringLiteral("Name"), QStringLiteral("Ada Researched"));
    pending.expectLeading(QStringLiteral("Name"), QStringLiteral("Bo Pending"), markWidth);
    pending.expectLeading(QStringLiteral("Headline"), QStringLiteral("Partner at"));
    pending.expectLeading(QStringLiteral("Location"), QStringLiteral("Lisbon"));
    // Ada's stored profile has no score, which must read as such and not as a score of 0.
    pending.expectLeading(QStringLiteral("Investor Fit"), QStringLiteral("No score"));
    pending.expectLeading(QStringLiteral("Reason to Contact"), QStringLiteral("Backs storage."));

    // Called directly in place of an end-of-run line. It turns Bo's placeholder into an
    // unavailable row with texts of its own, so the columns are taken anew afterwards.
    view.viewModel()->checkForMissingProfilesAfterCompletion();
    ASSERT_TRUE(view.viewModel()->missingProfilesAfterCompletion().contains(QStringLiteral("linkedin.com/in/angel-b")));
    const PaintedColumns unavailable(&view);
    unavailable.expectLeading(QStringLiteral("Name"), QStringLiteral("Bo Pending"), markWidth);
    unavailable.expectLeading(QStringLiteral("Headline"), QStringLiteral("Not currently active"));
    unavailable.expectLeading(QStringLiteral("Investor Fit"), QStringLiteral("N/A"));
    unavailable.expectLeading(QStringLiteral("Reason to Contact"), QStringLiteral("After deeper research"));
}

// Before research has any rows the short list says how to start it, in words that agree with the
// headline's count, and while the count is still being made it says so instead. A research
// stopped before it researched anyone leaves no table of headers alone: the same words say what
// to do.
TEST_F(ShortListTest, BeforeResearchTheListSaysHowToStartItOrThatTheMatchesAreStillCounted)
{
    struct Case
    {
        const char *name;
        Step2LoadingState state;
        QString status;
        QString text;
    };
    // The number agrees with the final count of 12 that each case sets on its dashboard.
    const QString ready = QStringLiteral("Ready to research top 12 investors");
    // The expected texts come from noResearchRowsText itself, so the cases check which text is
    // chosen, and a change of wording does not break them. The third status does not begin with
    // Ready to research, yet it must lead to the same text as the first.
    const std::vector<Case> cases{
        {"counted", Step2LoadingState::Completed, ready, ShortListView::noResearchRowsText(false)},
        {"still counting", Step2LoadingState::Calculating, ready, ShortListView::noResearchRowsText(true)},
        {"stopped before anyone was researched", Step2LoadingState::Completed,
         QStringLiteral("Research stopped. \"Refine Selection\" researches the investors not researched yet."), ShortListView::noResearchRowsText(false)},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case has its own dashboard and view, so nothing carries over from the case before.
        // The state is set before the view is built, which makes the view start from it rather
        // than react to a change.
        auto dashboard = makeDashboard();
        dashboard->setStep2FinalCount(12);
        dashboard->setStep2LoadingState(entry.state);
        dashboard->setStep2ResearchStatus(entry.status);
        ShortListView view(dashboard.get());
        view.resize(1100, 600);
        view.show();
        // Waits by object name, so the lookups below search the empty state and not content shown
        // before it.
        ASSERT_TRUE(waitFor([&] { return view.currentContent()->objectName() == QStringLiteral("shortListNothingToResearch"); }));
        auto *message = view.currentContent()->findChild<QLabel *>(QStringLiteral("stateMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), entry.text);
        EXPECT_FALSE(message->text().contains(QStringLiteral("No investors")));
        // The header has to exist even while hidden: findChild gives null for a missing widget,
        // and the result is used without a check.
        EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("researchTableHeader"))->isVisible());
        EXPECT_FALSE(view.preparationList()->isVisible());
        // Looks at each table header in the view, whichever list it belongs to, as one left
        // visible would stand over nothing.
        for (const InvestorTableHeader *header : view.findChildren<InvestorTableHeader *>())
            EXPECT_FALSE(header->isVisible()) << "no headers over an empty state";
    }
    EXPECT_TRUE(ShortListView::noResearchRowsText(false).contains(QStringLiteral("Refine Selection")));
}

// A minimised and restored window is no new visit: the list keeps what it loaded. A hide and show
// as a screen switch loads it again.
TEST_F(ShortListTest, MinimisingAndRestoringKeepsTheLoadedListAndNavigationLoadsItAgain)
{
    const QList<QUuid> ids = addInvestors({{{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/angel-a")}}});
    addProfile(QStringLiteral("linkedin.com/in/angel-a"), {{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("short_reason"), QStringLiteral("Fits.")}});
    auto dashboard = makeDashboard();
    // With the research ended and the profile finished, the list completes by itself once shown.
    // That gives the test a loaded state that a restart would visibly lose.
    dashboard->setStep2InvestorsToResearch({UuidText::upper(ids[0])});
    dashboard->finalizeResearch();
    ShortListView view(dashboard.get());
    ShortListViewModel &shortList = *view.viewModel();
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(waitFor([&] { return shortList.isProcessingComplete(); }));

    view.showMinimized();
    view.showNormal();
    // Read without waiting, because a list that had started over would be false now and could be
    // true again a moment later.
    EXPECT_TRUE(shortList.isProcessingComplete()) << "a restore started the list over";

    view.hide();
    view.show();
    // Has to be read before the wait below, since the new load sets the flag again when it is
    // done. The reset therefore has to happen within hide() or show(), not in a later event.
    EXPECT_FALSE(shortList.isProcessingComplete()) << "coming back to the list loads it again";
    ASSERT_TRUE(waitFor([&] { return shortList.isProcessingComplete(); }));
}
