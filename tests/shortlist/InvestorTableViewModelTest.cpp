/*
 * Checks how the investor table's view model loads, changes, selects and looks up shortlist rows.
 * Tests of stored data use the fixture's backend and read rows back from it. Tests that depend on
 * an exact answer, or on the order of answers, give the model a client pointed at a scripted local
 * server. A typical test signs up a founder, stores or scripts rows, runs a task of the model to
 * its end, then compares the published list, the error and the log. Signing up comes first,
 * because a load without a signed-in user ends in an error.
 */
#include "ShortlistFixture.h"

#include <gmock/gmock.h>

#include "FakeHttpServer.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

#include <QJsonDocument>

namespace {

// Keeps the order of the list, so comparing the result with a whole QStringList checks order,
// count and names at once.
QStringList shortlistNames(const QList<Investor> &investors)
{
    QStringList names;
    for (const Investor &investor : investors)
        names.append(investor.name);
    return names;
}

// Gives null when no loaded row has the id, which the tests use as proof that a row left the list.
// Callers that dereference the result directly rely on the row being loaded.
const Investor *shortlistInvestor(const InvestorTableViewModel &model, const QString &id)
{
    for (const Investor &investor : model.investors()) {
        if (investor.supabaseId() == id)
            return &investor;
    }
    return nullptr;
}

} // namespace

class InvestorTableViewModelTest : public ShortlistFixture
{
};

// Every row of a large shortlist loads (past the servers' 1000-row answers); archived rows and
// rows without a reason never do.
TEST_F(InvestorTableViewModelTest, LoadsEveryRowButArchivedAndEmptyOnes)
{
    signUpFounder();
    QList<QJsonObject> rows;
    for (int index = 0; index < 2500; ++index)
        rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Bulk %1").arg(index)}});
    addProfiles(rows);
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Archived")}, {QStringLiteral("archived"), true}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Empty reason")}, {QStringLiteral("reason"), QString()}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("No reason")}, {QStringLiteral("reason"), QJsonValue::Null}}});
    InvestorTableViewModel model;
    // The model counts as loading from its construction, before loadInvestors() is called.
    EXPECT_TRUE(model.isLoading());
    // True says only that the task finished in time, not that the load worked: a signed-out load
    // returns true here too. The error is therefore checked separately below.
    ASSERT_TRUE(runVoidTask(model.loadInvestors(), std::chrono::seconds(60)));
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.error());
    const QStringList names = shortlistNames(model.investors());
    // An exact count also catches a row loaded twice where two answers meet.
    EXPECT_EQ(names.size(), 2500);
    // With answers of 1000 rows, these are the first and last row of the first answer, the first
    // row of the second, and the last row of the short third one.
    for (int index : {0, 999, 1000, 2499})
        EXPECT_TRUE(names.contains(QStringLiteral("Bulk %1").arg(index))) << index;
    for (const char *absent : {"Archived", "Empty reason", "No reason"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(absent))) << absent;
}

// Both servers keep one row per person; a hosted database whose locale folds fewer letters may
// still answer two spellings of one link: the older row is shown once.
TEST_F(InvestorTableViewModelTest, RepeatedProfilesLoadOnceTheOlderOne)
{
    signUpFounder();
    // Rows go only to the plain list query. Other paths, and queries on the same path that mention
    // headline, get an empty array, so they add nothing to the result.
    FakeHttpServer server([](const FakeRequest &request) {
        if (!request.path().endsWith(QStringLiteral("/linkedin_profiles")) || request.target.contains("headline"))
            return FakeResponse::json(200, "[]");
        // The links differ in the case of the host, of the name and of the percent escapes, and in
        // the spaces around the second. Neither row carries a date, so the one kept is the one
        // that comes first in the answer.
        return FakeResponse::json(200, R"([{"id":"a1","profile_url":"https://www.linkedin.com/in/J%C3%9CRGEN","name":"First copy","reason":"r"},
                                           {"id":"a2","profile_url":"  https://www.LINKEDIN.com/in/j%c3%9crgen ","name":"Second copy","reason":"r"}])");
    });
    QTemporaryDir sessionDir;
    BackendClient fakeClient(server.url(), QStringLiteral("anon"));
    fakeClient.setSessionFilePath(sessionDir.filePath(QStringLiteral("session.json")));
    InvestorTableViewModel model(nullptr, &fakeClient);
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    EXPECT_EQ(shortlistNames(model.investors()), QStringList{QStringLiteral("First copy")});
}

// The list narrows to contact rows only when both conditions hold: results are ready and the
// customer type is blank.
TEST_F(InvestorTableViewModelTest, AFounderWithResultsReadyAndNoCustomerTypeSeesOnlyContactRows)
{
    struct Case
    {
        QJsonValue typeOfCustomer;
        bool resultsReady;
        int expected;
    };
    // An empty string and a JSON null both count as no customer type and leave one of the two
    // rows. A set type, or results that are not ready, leaves both.
    const Case cases[] = {{QString(), true, 1}, {QJsonValue::Null, true, 1}, {QStringLiteral("B2B"), true, 2}, {QString(), false, 2}};
    for (const Case &testCase : cases) {
        // A new founder for each case, signed out at its end, keeps the rows of earlier cases out
        // of the count.
        signUpFounder();
        writeFounderRow({{QStringLiteral("type_of_customer"), testCase.typeOfCustomer}, {QStringLiteral("results_ready"), testCase.resultsReady}});
        addProfiles({QJsonObject{{QStringLiteral("contact"), true}}, QJsonObject{{QStringLiteral("contact"), false}}});
        InvestorTableViewModel model;
        ASSERT_TRUE(runVoidTask(model.loadInvestors()));
        EXPECT_EQ(model.investors().size(), testCase.expected) << testCase.typeOfCustomer.toString().toStdString() << testCase.resultsReady;
        runTask(AuthService::shared().signOut());
    }
}

TEST_F(InvestorTableViewModelTest, ProfilesThatNoLongerExistBecomeNamedPlaceholders)
{
    signUpFounder();
    // The first row is recognised by its name whatever the case, the second by its headline even
    // with an empty link. The third has the name too but is archived, and the fourth is an
    // ordinary profile, so two placeholders remain.
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("PROFILE NOT FOUND")}, {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/company/acme")}},
                 QJsonObject{{QStringLiteral("headline"), QStringLiteral("LinkedIn profile no longer exists")}, {QStringLiteral("profile_url"), QString()}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Profile not found")}, {QStringLiteral("archived"), true}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Still here")}}});
    InvestorTableViewModel model;
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    ASSERT_EQ(model.temporaryProfileNotFoundEntries().size(), 2);
    for (const Investor &placeholder : model.temporaryProfileNotFoundEntries()) {
        EXPECT_EQ(placeholder.name, InvestorTableViewModel::unknownInvestor);
        EXPECT_EQ(placeholder.status, QStringLiteral("inactive"));
        EXPECT_EQ(placeholder.headline, QStringLiteral("This investor is currently not active"));
    }
}

// A load that a newer one replaced publishes nothing, even when its answer arrives last.
TEST_F(InvestorTableViewModelTest, AStaleLoadNeverPublishes)
{
    signUpFounder();
    // Declared before the server, whose handler holds a reference to it. Only list queries are
    // counted, since the others return before the increment.
    int profileQueries = 0;
    FakeHttpServer server([&profileQueries](const FakeRequest &request) {
        if (!request.path().endsWith(QStringLiteral("/linkedin_profiles")) || request.target.contains("headline"))
            return FakeResponse::json(200, "[]");
        // The first list query stays unanswered until respond() is called below; later ones are
        // answered at once.
        if (++profileQueries == 1)
            return FakeResponse::hold();
        return FakeResponse::json(200, R"([{"id":"n1","profile_url":"https://www.linkedin.com/in/newer","name":"Newer","reason":"r"}])");
    });
    QTemporaryDir sessionDir;
    BackendClient fakeClient(server.url(), QStringLiteral("anon"));
    fakeClient.setSessionFilePath(sessionDir.filePath(QStringLiteral("session.json")));
    InvestorTableViewModel model(nullptr, &fakeClient);
    auto older = std::make_shared<bool>(false);
    // The model and the flag are passed as parameters because a coroutine keeps its parameters in
    // its own frame. Captures would live in the temporary lambda, which is gone once this
    // statement ends, while the load is still suspended.
    [](InvestorTableViewModel *onModel, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await onModel->loadInvestors();
        *done = true;
    }(&model, older);
    // The older load must have reached the server before the newer one starts, or the newer one
    // could be the request that is held.
    ASSERT_TRUE(waitFor([&] { return profileQueries == 1; }));
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    EXPECT_EQ(shortlistNames(model.investors()), QStringList{QStringLiteral("Newer")});
    // The newer load alone decides the loading flag: it is already down while the older request is
    // still open.
    EXPECT_FALSE(model.isLoading());
    // Finds the held request by the same test the handler uses: the first list query is the one
    // that got no answer.
    qsizetype held = 0;
    while (held < server.requests().size()
           && !(server.requests()[held].path().endsWith(QStringLiteral("/linkedin_profiles")) && !server.requests()[held].target.contains("headline")))
        ++held;
    server.respond(held, FakeResponse::json(200, R"([{"id":"o1","profile_url":"https://www.linkedin.com/in/older","name":"Older","reason":"r"}])"));
    // The older load has to finish first; otherwise the checks below would pass merely because its
    // answer had not been handled yet.
    ASSERT_TRUE(waitFor([&] { return *older; }));
    EXPECT_EQ(shortlistNames(model.investors()), QStringList{QStringLiteral("Newer")});
    EXPECT_FALSE(model.isLoading());
}

TEST_F(InvestorTableViewModelTest, AContactChangeIsWrittenAndAFailedOneRestoresTheFlagItHad)
{
    signUpFounder();
    const QStringList ids = addProfiles({QJsonObject{{QStringLiteral("contact"), false}}, QJsonObject{{QStringLiteral("contact"), true}}});
    InvestorTableViewModel model;
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    ASSERT_TRUE(runVoidTask(model.updateContactStatus(ids[0], true)));
    EXPECT_TRUE(shortlistInvestor(model, ids[0])->reachedOut);
    EXPECT_TRUE(storedRow(ids[0]).value(QStringLiteral("contact")).toBool());

    // The row went away meanwhile: the write fails, the flag shown stays as it was.
    BackendQuery removal = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    // Deletes the row behind the model's back, so the model still lists an id the backend no
    // longer has.
    removal.deleteRows().eq(QStringLiteral("id"), ids[1]);
    // The query is passed by value into the coroutine's frame. A task that yields no result counts
    // as a failed delete through value_or(false).
    ASSERT_TRUE(runTask([](BackendQuery query) -> QCoro::Task<bool> { co_return (co_await query.execute()).ok(); }(removal)).value_or(false));
    ASSERT_TRUE(runVoidTask(model.updateContactStatus(ids[1], true)));
    EXPECT_THAT(console->text().toStdString(), ::testing::HasSubstr("Error updating contact status: "));
    EXPECT_EQ(shortlistInvestor(model, ids[1]), nullptr) << "the reload shows the backend's state";
}

TEST_F(InvestorTableViewModelTest, AFailedContactChangeKeepsTheOldFlagOfAListedRow)
{
    signUpFounder();
    const QString id = addProfile({{QStringLiteral("contact"), true}});
    int writes = 0;
    FakeHttpServer server([&writes, id](const FakeRequest &request) {
        // A successful status with an empty array means that the update matched no row, so the
        // status code alone cannot tell the model that the write failed.
        if (request.method == "PATCH") {
            ++writes;
            return FakeResponse::json(200, "[]");
        }
        // The query for the current flag is answered with a single object instead of an array, and
        // is tested before the broader list branch below.
        if (QUrl::fromPercentEncoding(request.target).contains(QStringLiteral("select=id, contact")))
            return FakeResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("contact"), true}}).toJson());
        if (request.path().endsWith(QStringLiteral("/linkedin_profiles")) && !request.target.contains("headline"))
            return FakeResponse::json(200, QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("id"), id},
                                                                                  {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/a")},
                                                                                  {QStringLiteral("reason"), QStringLiteral("r")},
                                                                                  {QStringLiteral("contact"), true}}})
                                                .toJson());
        return FakeResponse::json(200, "[]");
    });
    QTemporaryDir sessionDir;
    BackendClient fakeClient(server.url(), QStringLiteral("anon"));
    fakeClient.setSessionFilePath(sessionDir.filePath(QStringLiteral("session.json")));
    InvestorTableViewModel model(nullptr, &fakeClient);
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    ASSERT_TRUE(runVoidTask(model.updateContactStatus(id, false)));
    // One write only: the old flag comes back without a second PATCH.
    EXPECT_EQ(writes, 1);
    // The update matched no row: a failure, and the row keeps the flag it had (not the opposite).
    ASSERT_NE(shortlistInvestor(model, id), nullptr);
    EXPECT_TRUE(shortlistInvestor(model, id)->reachedOut);
    EXPECT_THAT(console->text().toStdString(), ::testing::HasSubstr("No investor row of this account was updated"));
}

TEST_F(InvestorTableViewModelTest, DeletingArchivesAndRemovesOnlyTheRowsWhoseUpdateSucceeded)
{
    signUpFounder();
    const QStringList ids = addProfiles({QJsonObject{}, QJsonObject{}, QJsonObject{}});
    InvestorTableViewModel model;
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    BackendQuery removal = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    removal.deleteRows().eq(QStringLiteral("id"), ids[2]);
    ASSERT_TRUE(runTask([](BackendQuery query) -> QCoro::Task<bool> { co_return (co_await query.execute()).ok(); }(removal)).value_or(false));
    // One row that still exists and one already deleted from the backend, so a single call has
    // both a success and a failure.
    model.setSelectedInvestors({ids[0], ids[2]});
    ASSERT_TRUE(runVoidTask(model.deleteSelectedInvestors()));
    EXPECT_TRUE(storedRow(ids[0]).value(QStringLiteral("archived")).toBool());
    EXPECT_EQ(shortlistInvestor(model, ids[0]), nullptr);
    EXPECT_NE(shortlistInvestor(model, ids[2]), nullptr) << "a row whose update failed stays";
    EXPECT_EQ(model.error(), QStringLiteral("The investor was not deleted: it is not there any more. Open the screen again to see what is there now."));
    // The selection is emptied even though one of its rows failed and is still listed.
    EXPECT_TRUE(model.selectedInvestors().isEmpty());
}

TEST_F(InvestorTableViewModelTest, SelectionComparesIdsAndRerunIsRefusedWithoutLinksOrWhileARunIsActive)
{
    signUpFounder();
    const QStringList ids = addProfiles({QJsonObject{{QStringLiteral("profile_url"), QString()}}, QJsonObject{}});
    InvestorTableViewModel model;
    ProcessingQueueManager queue(ResearchQueueStore::shared(), nullptr);
    // Nothing is loaded yet: an empty list never counts as fully selected.
    EXPECT_FALSE(model.isAllSelected(model.investors()));
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    model.setSelectedInvestors({ids[0], QStringLiteral("a placeholder")});
    EXPECT_FALSE(model.isAllSelected(model.investors())) << "two ticks, but not the two loaded rows";
    // Now three ids are ticked for two rows. The extra one does no harm, since what matters is
    // that each listed row is ticked.
    model.toggleSelection(ids[1]);
    EXPECT_TRUE(model.isAllSelected(model.investors()));
    model.toggleSelection(ids[1]);
    model.toggleSelection(ids[1]);
    EXPECT_TRUE(model.isAllSelected(model.investors()));

    model.setSelectedInvestors({ids[0]});
    EXPECT_FALSE(model.rerunResearch(queue)) << "an empty link is never sent";
    // Adds the row that has a link, so the refusal below can only come from the other run.
    model.selectAll(model.investors());
    {
        // The run is tied to this object. No call ends it: leaving the block destroys its owner,
        // and that frees the way for a rerun.
        QObject otherRun;
        ASSERT_TRUE(RunCenter::shared().beginRun(RunKind::LongListResearch, &otherRun));
        EXPECT_FALSE(model.canRerunResearch());
        EXPECT_FALSE(model.rerunResearch(queue));
        EXPECT_EQ(model.error(), CSVUploadViewModel::refusalWhileAnotherRuns());
    }
    EXPECT_TRUE(model.canRerunResearch()) << "a run that went lets the flag go";
}

TEST_F(InvestorTableViewModelTest, SignedOutLoadsFailWithAClearError)
{
    InvestorTableViewModel model;
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    EXPECT_EQ(model.error(), QStringLiteral("User must be authenticated. Sign in again, then try again."));
    EXPECT_FALSE(model.isLoading());
    // The look-up reports no error of its own when signed out; it falls back to the placeholder
    // name.
    EXPECT_EQ(runTask(model.lookupInvestorName(QStringLiteral("https://www.linkedin.com/in/ada"))), InvestorTableViewModel::unknownInvestor);
}

TEST_F(InvestorTableViewModelTest, TheNameLookUpQuotesTheIdentifierAndMatchesItAsText)
{
    signUpFounder();
    QByteArray sentTarget;
    FakeHttpServer server([&sentTarget](const FakeRequest &request) {
        sentTarget = request.target;
        // The raw string needs the json delimiter because the data contains a closing parenthesis
        // followed by a quote, which would end a plain one. The first row does not match the link,
        // so taking the first answer unchecked would give "Other".
        return FakeResponse::json(200, R"json([{"name":"Other","linkedin":"https://www.linkedin.com/in/someone","link":null},
                                           {"name":"Ada (Angel)","linkedin":"https://www.linkedin.com/in/ada,lovelace(x)","link":null}])json");
    });
    QTemporaryDir sessionDir;
    BackendClient fakeClient(server.url(), QStringLiteral("anon"));
    fakeClient.setSessionFilePath(sessionDir.filePath(QStringLiteral("session.json")));
    InvestorTableViewModel model(nullptr, &fakeClient);
    // Scheme, host and path are in upper case, and a query and a fragment follow. What remains to
    // search for is ada,lovelace(x).
    EXPECT_EQ(runTask(model.lookupInvestorName(QStringLiteral("HTTPS://WWW.LINKEDIN.COM/IN/Ada,Lovelace(x)?trk=1#top"))), QStringLiteral("Ada (Angel)"));
    const QString query = QUrl::fromPercentEncoding(sentTarget);
    // Commas and parentheses are syntax inside or=(...), so the pattern must stand in double
    // quotes or the identifier would split the filter. The asterisks are the wildcards of ilike.
    EXPECT_THAT(query.toStdString(), ::testing::HasSubstr("or=(linkedin.ilike.\"*ada,lovelace(x)*\",link.ilike.\"*ada,lovelace(x)*\")"));
    // A company link names no person, so the result is the placeholder although the server would
    // answer with rows.
    EXPECT_EQ(runTask(model.lookupInvestorName(QStringLiteral("https://www.linkedin.com/company/acme"))), InvestorTableViewModel::unknownInvestor);
}
