#include "ResearchFixture.h"

#include "models/OnboardingProfile.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QFile>
#include <QJsonArray>

namespace {

QCoro::Task<BackendResult<QueryResponse>> executeResearchQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

const QString founderPassword = QStringLiteral("a long passphrase");

QString founderUserId()
{
    return AuthService::shared().currentUser().value().id;
}

} // namespace

void ResearchFixture::SetUp()
{
    ASSERT_TRUE(files.isValid());
    DelayScale::setFactor(0.001);
    console = std::make_unique<ConsoleCapture>();
}

void ResearchFixture::TearDown()
{
    QCoreApplication::sendPostedEvents();
    if (AuthService::shared().isAuthenticated())
        runTask(AuthService::shared().signOut());
    RunCenter::shared().researchProgress().reset();
    RunCenter::shared().endRun(RunCenter::shared().researchHolder());
    Clock::setFixedNow(std::nullopt);
    DelayScale::setFactor(1.0);
    console.reset();
}

void ResearchFixture::signUpFounder(bool withProfileRow)
{
    founderEmail = QStringLiteral("founder-%1@example.com").arg(UuidText::random().toString(QUuid::Id128).left(12));
    const auto signedUp = runTask(AuthService::shared().signUp(founderEmail, founderPassword));
    ASSERT_TRUE(signedUp && signedUp->ok());
    ASSERT_TRUE(AuthService::shared().isAuthenticated());
    // The store follows the session; make sure it exists and reads this account.
    ResearchQueueStore::shared().reloadForCurrentUser();
    if (withProfileRow)
        writeFounderRow();
}

void ResearchFixture::signInAgain()
{
    runTask(AuthService::shared().signOut());
    const auto signedIn = runTask(AuthService::shared().signIn(founderEmail, founderPassword));
    ASSERT_TRUE(signedIn && bool(*signedIn));
    ASSERT_TRUE(AuthService::shared().isAuthenticated());
}

void ResearchFixture::signUpFounderWithCompanyDetails()
{
    ASSERT_NO_FATAL_FAILURE(signUpFounder(false));
    writeFounderRow({{QStringLiteral("business_details"), QStringLiteral("Notebooks")},
                     {QStringLiteral("product_description"), QStringLiteral("A notebook")},
                     {QStringLiteral("achievements"), QStringLiteral("120 labs")},
                     {QStringLiteral("billboard"), QStringLiteral("Seed")}});
}

void ResearchFixture::removeFounderRow()
{
    BackendQuery removal = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
    removal.deleteRows().eq(QStringLiteral("user_id"), founderUserId());
    ASSERT_TRUE(runTask(executeResearchQuery(removal)).value().ok());
}

void ResearchFixture::writeFounderRow(const QJsonObject &columns)
{
    BackendClient *client = AuthService::shared().supabase();
    ASSERT_NO_FATAL_FAILURE(removeFounderRow());

    OnboardingProfile profile = OnboardingProfile::emptyProfile();
    profile.userId = founderUserId();
    profile.firstName = QStringLiteral("Ada");
    profile.lastName = QStringLiteral("Quill");
    profile.companyName = QStringLiteral("Quill Labs");
    profile.onboardingCompleted = true;
    QJsonObject row = profile.toJson();
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row.insert(it.key(), it.value());
    BackendQuery insertion = TestProfileTables::from(client, QStringLiteral("onboarding_profiles"));
    insertion.insert(row);
    const auto inserted = runTask(executeResearchQuery(insertion));
    ASSERT_TRUE(inserted && inserted->ok()) << (inserted ? inserted->error().description().toStdString() : "timeout");
    ASSERT_TRUE(runVoidTask(AuthService::shared().refreshProfile()));
    ASSERT_TRUE(AuthService::shared().currentProfile().has_value());
}

void ResearchFixture::addResearchedRow(const QString &profileUrl, const QJsonObject &columns)
{
    addResearchedRows({profileUrl}, columns);
}

void ResearchFixture::addResearchedRows(const QStringList &profileUrls, const QJsonObject &columns)
{
    QJsonArray rows;
    for (const QString &profileUrl : profileUrls) {
        QJsonObject row = columns;
        row.insert(QStringLiteral("user_id"), founderUserId());
        row.insert(QStringLiteral("profile_url"), profileUrl);
        rows.append(row);
    }
    BackendQuery insertion = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    insertion.insert(rows);
    const auto inserted = runTask(executeResearchQuery(insertion));
    ASSERT_TRUE(inserted && inserted->ok()) << (inserted ? inserted->error().description().toStdString() : "timeout");
}

std::unique_ptr<CSVUploadViewModel> ResearchFixture::makeViewModel()
{
    return std::make_unique<CSVUploadViewModel>();
}

QUrl ResearchFixture::writeCsv(const QString &name, const QByteArray &content)
{
    QFile file(files.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return QUrl::fromLocalFile(file.fileName());
}

QStringList linksOf(const QList<InvestorData> &entries)
{
    QStringList links;
    for (const InvestorData &entry : entries)
        links.append(entry.linkedinLink);
    return links;
}

QStringList ResearchFixture::queuedLinks() const
{
    return linksOf(ResearchQueueStore::shared().entries());
}
