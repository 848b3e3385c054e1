#include "ResearchFixture.h"

#include "services/auth/AuthService.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

struct NormalizerCase
{
    const char *input;
    const char *expected;
};

class MatchingNormalizerTest : public ::testing::TestWithParam<NormalizerCase>
{
};

TEST_P(MatchingNormalizerTest, GivesTheMatchingKey)
{
    EXPECT_EQ(normalizeLinkedInURLForMatching(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedForms, MatchingNormalizerTest,
    ::testing::Values(NormalizerCase{"HTTPS://WWW.LINKEDIN.COM/IN/SAMPLE/", "linkedin.com/in/sample"},
                      NormalizerCase{"  linkedin.com/in/sample?trk=x#top \n", "linkedin.com/in/sample"},
                      NormalizerCase{"sample-investor", "linkedin.com/in/sample-investor"},
                      NormalizerCase{"/in/sample", "linkedin.com/in/sample"},
                      NormalizerCase{"https://de.linkedin.com/in/sample", "linkedin.com/in/sample"},
                      NormalizerCase{"linkedin.com/sample", "linkedin.com/in/sample"},
                      NormalizerCase{"linkedin.com/", "linkedin.com"},
                      NormalizerCase{"linkedin.com/company/acme/", "linkedin.com/company/acme"},
                      NormalizerCase{"linkedin.com/in/sample/?x=1", "linkedin.com/in/sample/"}));

class QueueNormalizerTest : public ::testing::TestWithParam<NormalizerCase>
{
};

TEST_P(QueueNormalizerTest, GivesTheQueueKey)
{
    EXPECT_EQ(normalizeLinkedInURL(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedForms, QueueNormalizerTest,
    ::testing::Values(NormalizerCase{"https://www.linkedin.com/in/ADA/", "www.linkedin.com/in/ada"},
                      NormalizerCase{"HTTPS://LinkedIn.com/in/Ada", "linkedin.com/in/ada"},
                      NormalizerCase{"http://de.linkedin.com/in/ada", "linkedin.com/in/ada"},
                      NormalizerCase{"linkedin.com/in/ada//", "linkedin.com/in/ada/"},
                      NormalizerCase{"linkedin.com/in/ada?Trk=X", "linkedin.com/in/ada?trk=x"},
                      NormalizerCase{"https://example.com/Page/", "example.com/page"},
                      NormalizerCase{"  https://linkedin.com/in/ada  ", "linkedin.com/in/ada  "},
                      NormalizerCase{"/", ""},
                      NormalizerCase{"", ""}));

class ReconciliationTest : public ResearchFixture
{
protected:
    static QJsonObject complete() { return {{"reason", "Invests in batteries"}, {"linkedin_connection_request", "Hi Ada"}}; }
    static QJsonObject partlyResearched() { return {{"name", "Bo Partial"}, {"reason", "Fits"}}; }

    void queue(const QStringList &links)
    {
        QList<InvestorData> entries;
        for (const QString &link : links)
            entries.append(InvestorData::pending(link));
        ResearchQueueStore::shared().replaceAll(entries);
    }

    ConnectionStatus statusOf(const QString &link) const
    {
        for (const InvestorData &entry : ResearchQueueStore::shared().entries()) {
            if (entry.linkedinLink == link)
                return entry.status;
        }
        ADD_FAILURE() << "not queued: " << link.toStdString();
        return ConnectionStatus::Error;
    }

    const CombinedProfileData *rowFor(const CSVUploadViewModel &viewModel, const QString &link) const
    {
        for (const CombinedProfileData &row : viewModel.combinedProfiles()) {
            if (row.linkedinUrl == link)
                return &row;
        }
        return nullptr;
    }
};

TEST_F(ReconciliationTest, LinksMatchByKeyUsernameAndWholeSegmentsAndLeaveOrAreMarkedByTheirRows)
{
    signUpFounder();
    addResearchedRow(QStringLiteral("https://linkedin.com/in/Complete-One"), complete());
    addResearchedRow(QStringLiteral("https://linkedin.com/in/partial"), partlyResearched());
    addResearchedRow(QStringLiteral("https://www.linkedin.com/mwlite/in/bare-user"), {{"name", "Bare"}});
    addResearchedRow(QStringLiteral("https://www.linkedin.com/in/detailed"), {{"name", "Detailed"}});
    addResearchedRow(QStringLiteral("https://www.linkedin.com/in/john"), complete());
    addResearchedRow(QStringLiteral("https://www.linkedin.com/in/archived"), {{"archived", true}});
    addResearchedRow(QStringLiteral("https://www.linkedin.com/in/gone"), {{"name", "Gone (Profile Not Found)"}});
    addResearchedRow(QStringLiteral("https://www.linkedin.com/in/gone-but-done"),
                     QJsonObject{{"name", "(Profile Not Found)"}, {"reason", "r"}, {"linkedin_connection_request", "c"}});

    const QString completeLink = QStringLiteral("https://www.LinkedIn.com/in/complete-one/");
    const QString partial = QStringLiteral("http://linkedin.com/in/partial");
    const QString bare = QStringLiteral("bare-user");
    const QString details = QStringLiteral("https://www.linkedin.com/in/detailed/details/experience/");
    const QString johnSmith = QStringLiteral("https://www.linkedin.com/in/johnsmith");
    const QString unknown = QStringLiteral("https://www.linkedin.com/in/nobody-yet");
    queue({completeLink, partial, bare, details, johnSmith, QStringLiteral("https://www.linkedin.com/in/archived"),
           QStringLiteral("https://www.linkedin.com/in/gone"), QStringLiteral("https://www.linkedin.com/in/gone-but-done"), unknown,
           completeLink});

    const auto viewModel = makeViewModel();
    ASSERT_TRUE(waitFor([&] { return !viewModel->isCheckingSupabase(); }));

    EXPECT_EQ(queuedLinks(), QStringList({partial, bare, details, johnSmith, unknown}));
    EXPECT_EQ(statusOf(partial), ConnectionStatus::Connected);
    EXPECT_EQ(statusOf(bare), ConnectionStatus::Connected);
    EXPECT_EQ(statusOf(details), ConnectionStatus::Connected);
    EXPECT_EQ(statusOf(johnSmith), ConnectionStatus::Pending) << "john's row is not johnsmith's";
    EXPECT_EQ(statusOf(unknown), ConnectionStatus::Pending);

    ASSERT_EQ(viewModel->combinedProfiles().size(), 5);
    const CombinedProfileData *partialRow = rowFor(*viewModel, partial);
    ASSERT_NE(partialRow, nullptr);
    ASSERT_TRUE(partialRow->supabaseData.has_value());
    EXPECT_EQ(partialRow->supabaseData->name, QStringLiteral("Bo Partial"));
    EXPECT_EQ(partialRow->status, QStringLiteral("Pending")) << "the row keeps the status from before";
    EXPECT_EQ(rowFor(*viewModel, details)->supabaseData->name, QStringLiteral("Detailed"));
    EXPECT_FALSE(rowFor(*viewModel, johnSmith)->supabaseData.has_value());
    EXPECT_FALSE(rowFor(*viewModel, unknown)->supabaseData.has_value());
    EXPECT_TRUE(console->text().contains(QStringLiteral("Removed 5 processed investors")));
}

TEST_F(ReconciliationTest, EveryRowIsSeenBeyondTheServersThousandRowPage)
{
    signUpFounder();
    QJsonArray rows;
    for (int index = 0; index < 1005; ++index) {
        QJsonObject row = complete();
        row.insert(QStringLiteral("user_id"), AuthService::shared().currentUser()->id);
        row.insert(QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/investor-%1").arg(index));
        rows.append(row);
    }
    BackendQuery insertion = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    insertion.insert(rows);
    const auto inserted = runTask(insertion.execute());
    ASSERT_TRUE(inserted && inserted->ok());

    queue({QStringLiteral("https://www.linkedin.com/in/investor-3"), QStringLiteral("https://www.linkedin.com/in/investor-1004"),
           QStringLiteral("https://www.linkedin.com/in/someone-else")});
    const auto viewModel = makeViewModel();
    ASSERT_TRUE(waitFor([&] { return !viewModel->isCheckingSupabase(); }));
    EXPECT_EQ(queuedLinks(), QStringList{QStringLiteral("https://www.linkedin.com/in/someone-else")});
}

TEST_F(ReconciliationTest, EntriesQueuedWhileTheRowsAreReadSurviveAndFailuresChangeNothing)
{
    signUpFounder();
    addResearchedRow(QStringLiteral("https://www.linkedin.com/in/done"), complete());
    queue({QStringLiteral("https://www.linkedin.com/in/done")});
    const auto viewModel = makeViewModel();
    // The shortlist adds a link while the construction's reconciliation waits for the backend.
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/added-meanwhile"))});
    ASSERT_TRUE(waitFor([&] { return !viewModel->isCheckingSupabase(); }));
    EXPECT_EQ(queuedLinks(), QStringList{QStringLiteral("https://www.linkedin.com/in/added-meanwhile")});

    runTask(AuthService::shared().signOut());
    ASSERT_TRUE(runVoidTask(viewModel->checkExistingProfilesInBackend()));
    EXPECT_FALSE(viewModel->isCheckingSupabase());
    EXPECT_FALSE(viewModel->showError()) << "signed out is not shown as an error";
}
