// Step three's outreach end to end on the "Auto-Wizard" screen: researched investors waiting for
// contact, a LinkedIn source folder, the real connection-request script run by the bridge against
// the embedded backend. The founder reviews, starts the outreach, sees a run that dies half-way
// leave every row and sent request as it was with a clear message, and finishes on a new start.
#include "DashboardFixture.h"

#include "automation/AutomationTestSupport.h"
#include "features/dashboard/DashboardView.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Keeps the source folder, the bridge and the investors list together, so a table row, its profile
// file and a sent request can be matched by the same link. The helpers drive the review by widget
// names, while the results are read back from the backend's table and from the requests file in
// the source folder rather than from the screen alone.
class OutreachEndToEndTest : public DashboardFixture
{
protected:
    struct SourceInvestor
    {
        QString slug;
        QString name;
        // Written into the profile file, not into the table row. An approved investor with degree
        // 1 is expected to get no request and to keep the status it was seeded with.
        int connectionDegree = 2;
        QString link() const { return QStringLiteral("https://www.linkedin.com/in/") + slug; }
        QString note() const { return QStringLiteral("Hi %1, I'd like to connect about our seed round.").arg(name); }
    };

    void SetUp() override
    {
        DashboardFixture::SetUp();
        // A skip returns from SetUp here, before the bridge exists. GoogleTest still calls
        // TearDown after a skip, which works because resetting an empty unique_ptr does nothing.
        if (!QFileInfo::exists(automation_test::realScriptsFolder() + QStringLiteral("/connection_request_agent.py")))
            GTEST_SKIP() << "the automation scripts are not in this tree";
        ASSERT_TRUE(source.isValid());
        // The review lists the rows by id: these ids keep them in the list's order.
        int position = 0;
        // Each investor gets both a file and a row. Every row starts as approved for contact and
        // not contacted, so a later difference comes from the review or from a run.
        for (const SourceInvestor &investor : investors) {
            writeSourceProfile(investor);
            // The position fills the last digit of the id: Ada's ends in 1 and Dee's in 4. A
            // single digit keeps the id at UUID length, so this scheme holds for up to nine
            // investors.
            insertRow(QStringLiteral("linkedin_profiles"),
                      {{QStringLiteral("id"), QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(++position)},
                       {QStringLiteral("profile_url"), investor.link()},
                       {QStringLiteral("name"), investor.name},
                       {QStringLiteral("headline"), QStringLiteral("Partner")},
                       {QStringLiteral("short_reason"), QStringLiteral("Backs energy at seed.")},
                       {QStringLiteral("final_similarity_score"), 0.8},
                       {QStringLiteral("linkedin_connection_request"), investor.note()},
                       {QStringLiteral("linkedin_coldoutreach"), QStringLiteral("Cold note for %1").arg(investor.name)},
                       {QStringLiteral("outreach_status"), QStringLiteral("not contacted")},
                       {QStringLiteral("contacted"), QStringLiteral("ToBeContacted")},
                       {QStringLiteral("contact"), true},
                       {QStringLiteral("archived"), false}});
        }

        bridge = std::make_unique<automation_test::BridgeFixture>();
        // The bridge is prepared on the folder the profiles were just written to. That is also
        // where sentRequests() looks, so both must go on using the same path.
        ASSERT_TRUE(prepareFounderBridge(*bridge, source.path()));
        // Counts how often the outreach board is asked for. The test needs 0 after the run that
        // died and 1 after the run that finished, so a stray notification would show.
        NotificationCenter::shared().observe(QStringLiteral("NavigateToInvestorOutreach"), &observer, [this](const QVariantMap &) { ++boardOpenings; });
        NotificationCenter::shared().observe(PythonBridgeService::ProfileOutreachComplete, &observer,
                                             [this](const QVariantMap &info) { profileReports.append(info); });
    }

    // The screen goes before the bridge its outreach runs on. The fixture's own TearDown comes
    // last, after everything built on top of it has been released.
    void TearDown() override
    {
        screen.reset();
        bridge.reset();
        sessionScope.reset();
        // RunCenter is reached through shared() and is not owned by this fixture. An outcome or a
        // held run left by a test that stopped early is cleared here, so the next test does not
        // find it.
        RunCenter::shared().takeOutcome(RunFlow::Outreach);
        RunCenter::shared().endRun(RunCenter::shared().researchHolder());
        DashboardFixture::TearDown();
    }

    // The assertions need a void method, and a failed one leaves just this helper. GoogleTest
    // still counts it as a fatal failure of SetUp, so the test body does not run on half-written
    // sources.
    void writeSourceProfile(const SourceInvestor &investor)
    {
        ASSERT_TRUE(QDir(source.path()).mkpath(QStringLiteral("profiles")));
        // The file is closed, and its content written out, when the local QFile goes out of scope,
        // which is before the bridge is prepared.
        QFile file(source.filePath(QStringLiteral("profiles/%1.json").arg(investor.slug)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("profile_url"), investor.link()},
                                             {QStringLiteral("name"), investor.name},
                                             {QStringLiteral("connection_degree"), investor.connectionDegree}})
                       .toJson());
    }

    // The workflow's outreach is the application's: cold outreach runs on the test's bridge.
    void showDashboard()
    {
        // Made on the first call and kept for later ones. It takes the address of the bridge, so
        // SetUp must have created the bridge before this method is called.
        if (!sessionScope)
            sessionScope = std::make_unique<SessionServicesScope>(SessionServices{.bridge = &bridge->bridge()});
        WorkflowContext workflow = workflowContext();
        const WorkflowContext application = WorkflowContext::fromAuthService();
        // Run and stop are replaced as a pair, so a stop reaches the same side that started the
        // run. The other entries of the context stay as the fixture made them.
        workflow.runConnectionRequests = application.runConnectionRequests;
        workflow.stopConnectionRequests = application.stopConnectionRequests;
        showDashboardOn(workflow);
    }

    // A table that does not exist yet counts as not shown, so this can be polled while the screen
    // is still being built. The screen itself must exist.
    bool tableShown() const
    {
        auto *table = screen->findChild<QWidget *>(QStringLiteral("crmTableView"));
        return table && table->isVisible();
    }

    // The shown card of an investor not decided yet; a decided card may linger while it leaves.
    QWidget *undecidedCard(QString *name) const
    {
        for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("reviewName"))) {
            if (!label->isVisible() || decidedNames.contains(label->text()))
                continue;
            QWidget *card = label->parentWidget();
            // Climbs from the name label to the card that holds the buttons. Without such an
            // ancestor the loop ends on null, which the polling caller takes as "not there yet"
            // and asks again.
            while (card && card->objectName() != u"investorReviewCard")
                card = card->parentWidget();
            *name = label->text();
            return card;
        }
        return nullptr;
    }

    // Decides every card as it comes: the founder declines only Dee.
    void reviewAll()
    {
        // Runs once per investor, four times here, without assuming the order of the cards. The
        // button is chosen by the name on the card, so another order would still decline Dee.
        for (int decided = 0; decided < investors.size(); ++decided) {
            QString name;
            QWidget *card = nullptr;
            ASSERT_TRUE(waitFor([&] { return (card = undecidedCard(&name)) != nullptr; })) << "card " << decided;
            // Recorded before the click: if the card lingers afterwards, the next search skips it
            // instead of deciding the same investor twice.
            decidedNames.append(name);
            const char *button = name == investors.at(3).name ? "reviewDecline" : "reviewApprove";
            card->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        }
    }

    // Reads the file afresh on each call. Requests of both runs add up in it, so the test expects
    // one line after the first run and two after the second.
    QList<QJsonObject> sentRequests() const { return automation_test::jsonLines(source.filePath(QStringLiteral("sent/connection_requests.jsonl"))); }
    // Keyed by name, which works because the four names differ; two rows with the same name would
    // collapse into the later one.
    QHash<QString, QJsonObject> storedRows()
    {
        QHash<QString, QJsonObject> rows;
        for (const QJsonValue &row : rowsOf(QStringLiteral("linkedin_profiles"), QStringLiteral("name, outreach_status, contact")))
            rows.insert(row.toObject().value(QStringLiteral("name")).toString(), row.toObject());
        return rows;
    }
    // Gives an empty text for a name that is not listed, so a wait for a given status simply goes
    // on until the investor appears with it.
    QString reviewStatus(const QString &name) const
    {
        for (const Investor &investor : model().investorsForReview()) {
            if (investor.name == name)
                return investor.status;
        }
        return {};
    }

    // The test refers to these by position, so their order matters: 0 is sent in the run that
    // dies, 1 in the second run, 2 is already connected and 3 is declined.
    const QList<SourceInvestor> investors{{QStringLiteral("ada-lind-crm"), QStringLiteral("Ada Lind")},
                                          {QStringLiteral("bo-berg-crm"), QStringLiteral("Bo Berg")},
                                          {QStringLiteral("cy-holt-crm"), QStringLiteral("Cy Holt"), 1},
                                          {QStringLiteral("dee-moss-crm"), QStringLiteral("Dee Moss")}};
    QTemporaryDir source;
    std::unique_ptr<automation_test::BridgeFixture> bridge;
    std::unique_ptr<SessionServicesScope> sessionScope;
    QObject observer;
    int boardOpenings = 0;
    QList<QVariantMap> profileReports;
    // Grows during reviewAll() and is what tells undecidedCard() which visible cards to pass over.
    QStringList decidedNames;
};

// Four investors end as two requests. Ada, Bo and Cy are approved; the first run sends Ada's and
// is killed, and the second sends Bo's alone.
TEST_F(OutreachEndToEndTest, ApprovedInvestorsGetOneRequestEachAndADeadRunLosesNothing)
{
    const QString sent = QStringLiteral("connection request sent");
    showDashboard();
    // Step indexes count from zero, so 2 is step three. The step has to be open before navigating
    // to it.
    ASSERT_TRUE(waitFor([&] { return model().timelineStepState(2).isTappable; }, 30s));
    model().navigateToStep(2);
    ASSERT_TRUE(waitFor([&] { return model().investorsForReview().size() == investors.size(); }, 30s));
    // The review shows its first card by itself, or after "Contact Investors on LinkedIn".
    const QString contact = QStringLiteral("Contact Investors on LinkedIn");
    // Either state lets the test go on; the click below is made just when the button is what came
    // up.
    ASSERT_TRUE(waitFor([&] { return !shown(QStringLiteral("reviewName")).isEmpty() || controlReads(contact); }));
    if (controlReads(contact))
        control()->click();
    reviewAll();
    // Both conditions matter: the review must have ended and the table must have taken its place
    // before the approvals are counted.
    ASSERT_TRUE(waitFor([&] { return !model().isInvestorReviewActive() && tableShown(); }));
    EXPECT_EQ(model().approvedInvestors().size(), 3);
    ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Start Outreach")); }));

    // The script paces itself between profiles by the application's delay factor: a long pause
    // after the first request leaves time to end the child there, as a crash would.
    DelayScale::setFactor(100.0);
    control()->click();
    // The process pointer is null until the child has been started, so this marks the moment from
    // which the child can be killed.
    ASSERT_TRUE(waitFor([&] { return bridge->bridge().currentConnectionRequestProcess() != nullptr; }, 60s));
    // Shortened again once the child exists, so the application's waits and the second run are
    // quick. The test relies on the child keeping the long pause it was started with.
    DelayScale::setFactor(0.001);
    EXPECT_TRUE(model().isLoadingOutreach());
    EXPECT_NE(RunCenter::shared().runOf(RunKind::ColdOutreach), nullptr) << "the requests run as the board's cold outreach";
    // The first report says that Ada's profile is through. Killing the child sooner could leave no
    // request to check; killing it much later could let Bo's go out.
    ASSERT_TRUE(waitFor([&] { return !profileReports.isEmpty(); }, 60s));
    EXPECT_EQ(profileReports.at(0).value(QStringLiteral("profileUrl")).toString(), investors.at(0).link());
    bridge->bridge().currentConnectionRequestProcess()->kill();

    ASSERT_TRUE(waitFor([&] { return !model().isLoadingOutreach(); }, 30s));
    EXPECT_TRUE(shown(QStringLiteral("crmOutreachError")).startsWith(QStringLiteral("Outreach stopped before it finished")))
        << shown(QStringLiteral("crmOutreachError")).toStdString();
    EXPECT_EQ(boardOpenings, 0) << "a run that died is not reported as finished";
    const std::optional<RunOutcome> died = RunCenter::shared().takeOutcome(RunFlow::Outreach);
    ASSERT_TRUE(died.has_value()) << "the board is told too";
    EXPECT_EQ(died->end, RunEnd::Failed);
    EXPECT_EQ(model().currentStep(), 2);
    EXPECT_TRUE(tableShown());
    QList<QJsonObject> requests = sentRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value(QStringLiteral("profile_url")).toString(), investors.at(0).link());
    EXPECT_EQ(requests[0].value(QStringLiteral("note")).toString(), investors.at(0).note());
    QHash<QString, QJsonObject> rows = storedRows();
    EXPECT_EQ(rows.value(investors.at(0).name).value(QStringLiteral("outreach_status")).toString(), sent);
    // Bo and Cy were approved but not reached, and Dee was declined. All three must still read as
    // they were seeded.
    for (int untouched : {1, 2, 3})
        EXPECT_EQ(rows.value(investors.at(untouched).name).value(QStringLiteral("outreach_status")).toString(), QStringLiteral("not contacted"));
    // Declining is stored in the contact flag, which was seeded as true; the outreach status stays
    // untouched by it.
    EXPECT_FALSE(rows.value(investors.at(3).name).value(QStringLiteral("contact")).toBool());

    // A new start sends the rest: Ada was sent already and Cy is connected already.
    ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Start Outreach")); }));
    control()->click();
    ASSERT_TRUE(waitFor([&] { return boardOpenings == 1; }, 60s));
    EXPECT_FALSE(model().isLoadingOutreach());
    const std::optional<RunOutcome> finished = RunCenter::shared().takeOutcome(RunFlow::Outreach);
    ASSERT_TRUE(finished.has_value()) << "the board it opens says how the run went";
    // The count is this run's own: Bo's request makes 1, and Ada's from the run that died is not
    // added.
    EXPECT_EQ(finished->message, QStringLiteral("Outreach finished: 1 connection request sent."));
    EXPECT_TRUE(shown(QStringLiteral("crmOutreachError")).isEmpty());
    requests = sentRequests();
    // Two lines over both runs prove that Ada was not asked a second time; a repeat would make
    // three.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].value(QStringLiteral("profile_url")).toString(), investors.at(1).link());
    EXPECT_EQ(requests[1].value(QStringLiteral("note")).toString(), investors.at(1).note());
    // Both sides are put in upper case because the letter case of the id carries no meaning.
    EXPECT_EQ(requests[1].value(QStringLiteral("user_id")).toString().toUpper(), UuidText::upper(userId));
    rows = storedRows();
    EXPECT_EQ(rows.value(investors.at(1).name).value(QStringLiteral("outreach_status")).toString(), sent);
    EXPECT_EQ(rows.value(investors.at(2).name).value(QStringLiteral("outreach_status")).toString(), QStringLiteral("not contacted"));
    EXPECT_EQ(rows.value(investors.at(3).name).value(QStringLiteral("outreach_status")).toString(), QStringLiteral("not contacted"));
    // The table's rows follow the statuses the run stored.
    ASSERT_TRUE(waitFor([&] { return reviewStatus(investors.at(1).name) == sent; }));
    EXPECT_EQ(reviewStatus(investors.at(0).name), sent);
}
