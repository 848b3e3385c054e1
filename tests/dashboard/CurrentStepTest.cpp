/*
 * Tests CurrentStepViewModel together with a DashboardViewModel, on the investors, matches and
 * profile rows that the base fixture holds and with AI replies queued in advance. Start-up reads
 * the saved industry filters, counts the investors still to be researched, and asks the AI for
 * more industries when few are left. Qualifying and refining then move matches into the
 * dashboard's step two and on to a research run, which the tests see in runs. Much of this work is
 * asynchronous, so a test either runs the returned task to its end or waits for a state that marks
 * it as done.
 */
#include "DashboardFixture.h"

#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/WorkflowLists.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "support/RunTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

// Adds the view model under test, and helpers to seed and read data, to the dashboard fixture. The
// view model works on the dashboard through a raw pointer, so the dashboard has to be created
// first and destroyed last.
class CurrentStepTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up first: makeDashboard, context and fake are used right after
        // it.
        DashboardFixture::SetUp();
        dashboard = makeDashboard();
        CurrentStepViewModel::Services services;
        services.trackAction = [this](QString name, int, QVariantMap) { tracked.append(name); };
        // Python counts as installed by default, so research can begin without the installation
        // warning.
        services.isPythonInstalled = [] { return true; };
        services.openAI = fake->serviceFactory(std::chrono::hours(24));
        step = std::make_unique<CurrentStepViewModel>(dashboard.get(), context(), services);
    }

    void TearDown() override
    {
        // Released in reverse order of creation, because step still points to the dashboard.
        step.reset();
        dashboard.reset();
        DashboardFixture::TearDown();
    }

    // Angel investors in the battery industry, linked as linkedin.com/in/<prefix>-<n>.
    QStringList addBatteryAngels(int count, const QString &prefix = QStringLiteral("angel"))
    {
        QList<QJsonObject> rows;
        for (int index = 0; index < count; ++index)
            rows.append({{QStringLiteral("name"), QStringLiteral("%1 %2").arg(prefix).arg(index)},
                         {QStringLiteral("investor_type"), QStringLiteral("Individual/Angel")},
                         {QStringLiteral("company_categories"), QStringLiteral("Battery")},
                         {QStringLiteral("linkedin"), QStringLiteral("https://www.linkedin.com/in/%1-%2/").arg(prefix).arg(index)}});
        QStringList ids;
        // Ids are returned in upper case; tests that compare them with the dashboard's lists pass
        // both sides through WorkflowLists to get one common form.
        for (const QUuid &id : addInvestors(rows))
            ids.append(UuidText::upper(id));
        return ids;
    }

    QString profileColumn(const QString &column)
    {
        // Reads what was really stored, not what the view model holds. A missing row and a value
        // that is not text both come back as an empty string.
        const QJsonArray rows = rowsOf(QStringLiteral("onboarding_profiles"), column);
        return rows.isEmpty() ? QString() : rows.first().toObject().value(column).toString();
    }

    QStringList selectedIndustries() const
    {
        // Sorted so that tests can compare the terms without depending on the order of the filter
        // tree.
        QStringList terms = HierarchicalFilter::selectedTerms(step->exploreViewModel().filters().industryFilters);
        terms.sort();
        return terms;
    }

    std::unique_ptr<DashboardViewModel> dashboard;
    std::unique_ptr<CurrentStepViewModel> step;
    QStringList tracked;
};

TEST_F(CurrentStepTest, ANarrowSearchIsWidenedWithTheAcceptedSuggestions)
{
    addBatteryAngels(3);
    // A profile with a short_reason counts as researched, which leaves two of the three angels
    // open.
    addProfile(QStringLiteral("linkedin.com/in/angel-0"), {{QStringLiteral("short_reason"), QStringLiteral("Done")}});
    updateProfile({{QStringLiteral("current_active_filters"), QStringLiteral(" Battery ,,")}});
    // Of the four names in this reply one survives. "Battery" is already active, "Nonsense" is no
    // known industry, and the lower-case "energy storage" repeats the first, which is trimmed
    // before it is stored.
    fake->enqueue(FakeAiService::chatText(QStringLiteral(" Energy Storage ,\nBattery, Nonsense, energy storage")));

    ASSERT_TRUE(runVoidTask(step->checkInitialRunStatus()));
    ASSERT_EQ(fake->requests().size(), 1);
    const QJsonObject body = fake->lastRequest().json;
    // QJsonObject returns its keys sorted, so this list also proves that nothing else was sent.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("messages"), QStringLiteral("model")}));
    const QString prompt = body.value(QStringLiteral("messages")).toArray().first().toObject().value(QStringLiteral("content")).toString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("ALREADY PROCESSED FILTERS (DO NOT SUGGEST THESE):\nBattery")));
    EXPECT_EQ(profileColumn(QStringLiteral("current_active_filters")), QStringLiteral("Battery,Energy Storage"));
    EXPECT_EQ(selectedIndustries(), (QStringList{QStringLiteral("Battery"), QStringLiteral("Energy Storage")}));
    EXPECT_EQ(step->exploreViewModel().investors().size(), 2) << "the researched investor is left out";
}

// The long list's headline sets the matches against the directory the backend really holds.
TEST_F(CurrentStepTest, TheDirectoryTotalIsCountedFromTheBackend)
{
    addBatteryAngels(3);
    addLinkedInvestor(QStringLiteral("Partner without a category"), QString());
    // The total stays 0 until it is asked for; constructing the view model does not load it.
    EXPECT_EQ(step->directoryTotal(), 0);
    ASSERT_TRUE(runVoidTask(step->loadDirectoryTotal()));
    EXPECT_EQ(step->directoryTotal(), 4) << "every investor, whatever the filters";
}

TEST_F(CurrentStepTest, AnExhaustedSearchArchivesItsFilters)
{
    addBatteryAngels(2);
    addProfile(QStringLiteral("linkedin.com/in/angel-0"), {{QStringLiteral("short_reason"), QStringLiteral("Done")}});
    addProfile(QStringLiteral("linkedin.com/in/angel-1"), {{QStringLiteral("short_reason"), QStringLiteral("Done")}});
    // No active filters are saved here, so the search falls back on the industry column. Both
    // Battery investors are researched, so "Battery" is added to the processed list, while
    // "Fintech" is already there and is not repeated.
    updateProfile({{QStringLiteral("industry"), QStringLiteral(" Battery , Fintech ")}, {QStringLiteral("already_processed_filters"), QStringLiteral("Fintech")}});
    fake->enqueue(FakeAiService::chatText(QStringLiteral("Energy Storage")));

    ASSERT_TRUE(runVoidTask(step->checkInitialRunStatus()));
    ASSERT_EQ(fake->requests().size(), 1);
    EXPECT_EQ(profileColumn(QStringLiteral("already_processed_filters")), QStringLiteral("Fintech,Battery"));
    EXPECT_TRUE(selectedIndustries().contains(QStringLiteral("Energy Storage")));
}

TEST_F(CurrentStepTest, FiltersHoldingUnresearchedInvestorsAreNotArchived)
{
    // Researched profiles of investors outside the filters must not make the filters look used up.
    addBatteryAngels(2);
    // Three researched profiles against two Battery investors: comparing bare counts would make
    // the search look finished, although neither of the two has been researched.
    for (int index = 0; index < 3; ++index)
        addProfile(QStringLiteral("linkedin.com/in/elsewhere-%1").arg(index), {{QStringLiteral("short_reason"), QStringLiteral("Done")}});
    updateProfile({{QStringLiteral("current_active_filters"), QStringLiteral("Battery")}});
    fake->enqueue(FakeAiService::chatText(QStringLiteral("Energy Storage")));

    ASSERT_TRUE(runVoidTask(step->checkInitialRunStatus()));
    EXPECT_TRUE(profileColumn(QStringLiteral("already_processed_filters")).isEmpty());
    EXPECT_EQ(profileColumn(QStringLiteral("current_active_filters")), QStringLiteral("Battery,Energy Storage"));
}

TEST_F(CurrentStepTest, AStartUpReplacedWhileWaitingForSuggestionsChangesNothing)
{
    addBatteryAngels(2);
    updateProfile({{QStringLiteral("current_active_filters"), QStringLiteral("Battery")}});
    // Replies are used in order: the older start-up gets the one delayed by 100 ms, the newer one
    // the empty reply, which suggests nothing.
    fake->enqueue({FakeAiService::slow(FakeAiService::chatText(QStringLiteral("Energy Storage")), std::chrono::milliseconds(100)),
                   FakeAiService::chatText(QString())});
    // The task runs up to its first wait as soon as it is called, so it can be held here
    // unfinished while the newer one runs.
    QCoro::Task<> older = step->checkInitialRunStatus();
    // Waiting for the first request makes sure that the older start-up has taken the slow reply
    // before the filters change.
    ASSERT_TRUE(waitFor([&] { return fake->requests().size() == 1; }));

    // Onboarding announces new industries while the older start-up waits for its suggestions.
    updateProfile({{QStringLiteral("current_active_filters"), QStringLiteral("Solar")}});
    ASSERT_TRUE(runVoidTask(step->checkInitialRunStatus()));
    // The older task is run to its end before the checks, so its late reply has had every chance
    // to do damage.
    ASSERT_TRUE(runVoidTask(std::move(older)));
    // The older start-up's suggestion is neither stored nor applied over the newer set.
    EXPECT_EQ(fake->requests().size(), 2);
    EXPECT_FALSE(profileColumn(QStringLiteral("current_active_filters")).contains(QStringLiteral("Energy Storage")));
    EXPECT_TRUE(selectedIndustries().contains(QStringLiteral("Solar")));
    EXPECT_FALSE(selectedIndustries().contains(QStringLiteral("Energy Storage")));
}

TEST_F(CurrentStepTest, FiveHundredUnresearchedInvestorsNeedNoSuggestions)
{
    // The narrow searches above, with three matches or fewer, each ask for suggestions; 500 open
    // investors are enough to skip the request.
    addBatteryAngels(500);
    updateProfile({{QStringLiteral("current_active_filters"), QStringLiteral("Battery")}});
    ASSERT_TRUE(runVoidTask(step->checkInitialRunStatus()));
    EXPECT_EQ(step->exploreViewModel().totalCount(), 500);
    EXPECT_TRUE(fake->requests().isEmpty());
}

TEST_F(CurrentStepTest, QualifyingWithUnresearchedMatchesSelectsThemForStepTwo)
{
    const QStringList ids = addBatteryAngels(4);
    const QString noLink = addLinkedInvestor(QStringLiteral("No link"), QString());
    // Two of the five matches qualify. Number 1 has the best score but is already researched,
    // number 3 falls just short with 0.4999, and the last has no link; numbers 0 and 2 remain.
    addMatch(*UuidText::parse(ids[0]), 0.7);
    addMatch(*UuidText::parse(ids[1]), 0.9);
    addMatch(*UuidText::parse(ids[2]), 0.7);
    addMatch(*UuidText::parse(ids[3]), 0.4999);
    addMatch(*UuidText::parse(noLink), 0.5);
    addProfile(QStringLiteral("HTTPS://linkedin.com/in/angel-1?x=1"));
    dashboard->setShouldStopBackgroundLoading(true);

    step->handleQualifyInvestors();
    // The handler returns before its work is done, so the loading state is what tells that the
    // selection is complete.
    ASSERT_TRUE(waitFor([&] { return dashboard->step2LoadingState() == Step2LoadingState::Completed; }));
    EXPECT_TRUE(step->hasStartedMatching());
    EXPECT_EQ(tracked, QStringList{QStringLiteral("qualify_investor_clicked")});
    // Steps count from 0, so 1 is step two.
    EXPECT_EQ(dashboard->currentStep(), 1);
    // The match without a LinkedIn link cannot be researched and is left out.
    QStringList expected = {WorkflowLists::idKey(ids[0]), WorkflowLists::idKey(ids[2])};
    expected.sort();
    QStringList selected;
    for (const QString &id : dashboard->step2InvestorsToResearch())
        selected.append(WorkflowLists::idKey(id));
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(dashboard->step2FinalCount(), 2);
    EXPECT_EQ(dashboard->step2ProgressiveInvestors().size(), 2);
    EXPECT_TRUE(fake->requests().isEmpty()) << "no new matching ran";
}

TEST_F(CurrentStepTest, ActionsPressedAgainWhileRunningRunOnce)
{
    for (const QString &id : addBatteryAngels(3))
        addMatch(*UuidText::parse(id), 0.9);

    // A second selection beside the first would list every investor twice.
    step->performSmartInvestorSelection();
    // Called while the first selection may still be under way; two selections side by side would
    // list 6 entries in place of 3.
    step->performSmartInvestorSelection();
    ASSERT_TRUE(waitFor([&] { return dashboard->step2LoadingState() == Step2LoadingState::Completed; }));
    EXPECT_EQ(dashboard->step2ProgressiveInvestors().size(), 3);

    // A second "Refine Selection" beside the first must not start a research before the daily
    // limit is applied, nor a second one.
    updateProfile({{QStringLiteral("business_details"), QStringLiteral("Batteries")}, {QStringLiteral("product_description"), QStringLiteral("Cells")},
                   {QStringLiteral("achievements"), QStringLiteral("Pilots")}, {QStringLiteral("daily_limit"), QStringLiteral("1")}});
    step->handleRefineSelection();
    step->handleRefineSelection();
    // A daily limit of 1 cuts the three selected investors to one before the run starts, so the
    // run must hold a single link.
    ASSERT_TRUE(waitFor([&] { return runs.size() == 1; }));
    EXPECT_EQ(dashboard->step2InvestorsToResearch().size(), 1);
    EXPECT_EQ(runs.first()->links.size(), 1);
}

TEST_F(CurrentStepTest, OutreachStartRecordsTheFirstRunBeforeTellingTheCrm)
{
    int starts = 0;
    bool recordedFirst = false;
    // The observer reads the stored row at the moment the notification arrives. That is what
    // proves the order: a flag saved only afterwards would still read false here.
    NotificationCenter::shared().observe(QStringLiteral("StartOutreachFromPlayButton"), step.get(), [&](const QVariantMap &) {
        ++starts;
        const QJsonArray rows = rowsOf(QStringLiteral("onboarding_profiles"), QStringLiteral("initial_run_completed"));
        recordedFirst = !rows.isEmpty() && rows.first().toObject().value(QStringLiteral("initial_run_completed")).toBool();
    });
    step->handleOutreachPlayStop();
    ASSERT_TRUE(waitFor([&] { return starts == 1; }));
    EXPECT_TRUE(recordedFirst);

    // With outreach marked as loading, the same button means stop: the flag is cleared at once and
    // no second start is announced.
    dashboard->setIsLoadingOutreach(true);
    step->handleOutreachPlayStop();
    EXPECT_FALSE(dashboard->isLoadingOutreach());
    EXPECT_EQ(starts, 1);
}

TEST_F(CurrentStepTest, MatchesWithoutALinkedInLinkLeadToAWayForwardNotToAnEmptyResearch)
{
    // Both scores are high, so the missing link is the only thing that keeps these investors out
    // of the research.
    for (int index = 0; index < 2; ++index)
        addMatch(*UuidText::parse(addLinkedInvestor(QStringLiteral("No link %1").arg(index), QString())), 0.9);
    updateProfile({{QStringLiteral("business_details"), QStringLiteral("Batteries")}, {QStringLiteral("product_description"), QStringLiteral("Cells")},
                   {QStringLiteral("achievements"), QStringLiteral("Pilots")}});

    step->handleQualifyInvestors();
    ASSERT_TRUE(waitFor([&] { return !dashboard->selectionNotice().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(dashboard->currentStep(), 0) << "back where new matching starts";
    EXPECT_TRUE(dashboard->selectionNotice().contains(QStringLiteral("no LinkedIn profile"))) << dashboard->selectionNotice().toStdString();
    EXPECT_TRUE(dashboard->selectionNotice().contains(QStringLiteral("Qualify more investors"))) << dashboard->selectionNotice().toStdString();

    // Step two opened anyway (a tap on the timeline) offers no research that would do nothing.
    dashboard->setCurrentStep(1);
    // Refining with nobody to research leads back to step 0, and no run is started.
    step->handleRefineSelection();
    ASSERT_TRUE(waitFor([&] { return dashboard->currentStep() == 0; }));
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(CurrentStepTest, ASecondQualificationResearchesItsOwnNewCandidates)
{
    for (const QString &id : addBatteryAngels(2, QStringLiteral("first")))
        addMatch(*UuidText::parse(id), 0.9);
    ASSERT_TRUE(runVoidTask(step->performSmartInvestorSelection()));
    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));
    ASSERT_EQ(runs.size(), 1);
    // Finishing the run with all its links marks the first selection as researched, the state that
    // the second round has to replace.
    finishLatestRun(runs.last()->links);
    ASSERT_TRUE(waitFor([&] { return dashboard->step2ResearchCompleted(); }));

    const QStringList second = addBatteryAngels(2, QStringLiteral("second"));
    for (const QString &id : second)
        addMatch(*UuidText::parse(id), 0.9);
    // The first two still have their 0.9 matches, yet only the new pair may be selected, and the
    // completed flag from the first round has to be cleared.
    ASSERT_TRUE(runVoidTask(step->performSmartInvestorSelection()));
    EXPECT_FALSE(dashboard->step2ResearchCompleted()) << "the new candidates are not researched yet";
    EXPECT_EQ(WorkflowLists::idKeys(dashboard->step2InvestorsToResearch()), WorkflowLists::idKeys(second));
    ASSERT_TRUE(runVoidTask(dashboard->startResearch()));
    ASSERT_EQ(runs.size(), 2);
    QStringList researched = runs.last()->links;
    // Sorted because the order of links within a run is not what is being tested.
    researched.sort();
    EXPECT_EQ(researched, QStringList({QStringLiteral("https://www.linkedin.com/in/second-0/"), QStringLiteral("https://www.linkedin.com/in/second-1/")}));
}

TEST_F(CurrentStepTest, CheckInstallationThatFindsPythonGoesOnToTheResearch)
{
    for (const QString &id : addBatteryAngels(1))
        addMatch(*UuidText::parse(id), 0.9);
    updateProfile({{QStringLiteral("business_details"), QStringLiteral("Batteries")}, {QStringLiteral("product_description"), QStringLiteral("Cells")},
                   {QStringLiteral("achievements"), QStringLiteral("Pilots")}});
    bool pythonInstalled = false;
    CurrentStepViewModel::Services services;
    // Captured by reference, so the test can change the answer later and act out an installation
    // that happens while the warning is open.
    services.isPythonInstalled = [&pythonInstalled] { return pythonInstalled; };
    // Replaces the fixture's view model, whose services report Python as installed from the start.
    step = std::make_unique<CurrentStepViewModel>(dashboard.get(), context(), services);
    ASSERT_TRUE(runVoidTask(step->performSmartInvestorSelection()));

    step->handleRefineSelection();
    ASSERT_TRUE(waitFor([&] { return dashboard->showPythonInstallationWarning(); }));
    pythonInstalled = true;
    // One recheck is enough: it closes the warning and carries on with the research, with no
    // second press of refine.
    step->recheckPythonInstallation();
    ASSERT_TRUE(waitFor([&] { return runs.size() == 1; }));
    EXPECT_FALSE(dashboard->showPythonInstallationWarning());
    EXPECT_EQ(runs.first()->links, QStringList{QStringLiteral("https://www.linkedin.com/in/angel-0/")});
}
