/*
 * Drives the fund-raising workflow without any real research: the context's factory hands the
 * workflow scripted runs, the fixture keeps guarded pointers to them in `runs`, and a test moves
 * them on by emitting their signals. Profiles are written to the backend before a run is ended, so
 * that whatever looks for them on `ended` finds them. The helpers that read the model, the control
 * or a label go through `screen`, so showDashboardOn must run first.
 */
#include "DashboardFixture.h"

#include "automation/AutomationTestSupport.h"
#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/DashboardView.h"
#include "models/UuidText.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

bool ScriptedResearchRun::start(const QStringList &startLinks, RunRecord *, QString *startRefusal)
{
    // A refused start records no links and emits nothing. `startRefusal` must point at a string
    // whenever a refusal is set.
    if (!refusal.isEmpty()) {
        *startRefusal = refusal;
        return false;
    }
    // Stored before the signal, so a directly connected slot already reads the new links.
    links = startLinks;
    Q_EMIT started();
    return true;
}

void ScriptedResearchRun::pauseWith(const QString &words)
{
    pause = words;
    Q_EMIT pauseChanged();
}

void ScriptedResearchRun::researchOne()
{
    ++researched;
    Q_EMIT researchedCountChanged();
}

void ScriptedResearchRun::stop()
{
    // As the pipeline's run does, once its child has ended.
    stopAsked = true;
    // Emitted inside the call: directly connected slots have run before stop() returns, and they
    // already see `stopAsked`.
    Q_EMIT stopped();
}

void DashboardFixture::SetUp()
{
    SearchFixture::SetUp();
}

void DashboardFixture::TearDown()
{
    // The screen's workflow holds the raw client pointer from workflowContext, so it goes before
    // the base fixture is torn down.
    screen.reset();
    SearchFixture::TearDown();
}

DashboardFixture::DashboardFixture() = default;
DashboardFixture::~DashboardFixture() = default;

WorkflowContext DashboardFixture::workflowContext(bool signedIn)
{
    WorkflowContext made;
    made.client = client.get();
    // Captured by value below: the context keeps the user it was made with.
    const std::optional<QUuid> user = signedIn ? std::optional<QUuid>(userId) : std::nullopt;
    made.currentUserId = [user] { return user; };
    // `nextRefusal` is read when the workflow asks for a run, so set it before that; it applies to
    // later runs too until it is cleared. A deleted run leaves a null entry, so the size of `runs`
    // still counts the runs made.
    made.makeResearchRun = [this](QObject *parent) -> WorkflowResearchRun * {
        auto *run = new ScriptedResearchRun(parent);
        run->refusal = nextRefusal;
        runs.append(run);
        return run;
    };
    made.cancelMatching = [this] { ++matchingCancels; };
    return made;
}

std::unique_ptr<DashboardViewModel> DashboardFixture::makeDashboard(bool signedIn)
{
    return std::make_unique<DashboardViewModel>(workflowContext(signedIn));
}

QString DashboardFixture::addLinkedInvestor(const QString &name, const QString &linkedin)
{
    QJsonObject extra;
    if (!linkedin.isEmpty())
        extra.insert(QStringLiteral("linkedin"), linkedin);
    return UuidText::upper(addInvestor(name, extra));
}

void DashboardFixture::addProfile(const QString &profileUrl, const QJsonObject &extra)
{
    QJsonObject row = extra;
    // Inserted last, so the argument wins over a `profile_url` in `extra`.
    row.insert(QStringLiteral("profile_url"), profileUrl);
    insertRow(QStringLiteral("linkedin_profiles"), row);
}

void DashboardFixture::updateProfileRow(const QString &profileUrl, const QJsonObject &values)
{
    BackendQuery update = client->from(QStringLiteral("linkedin_profiles"));
    update.update(values).eq(QStringLiteral("profile_url"), profileUrl).returningNothing();
    // The query is a by-value parameter, so it lives in the coroutine's frame across the co_await.
    const auto updated = runTask([](BackendQuery query) -> QCoro::Task<bool> { co_return (co_await query.execute()).ok(); }(update));
    ASSERT_TRUE(updated.value_or(false));
}

QString DashboardFixture::addProfileReturningId(const QString &profileUrl, const QJsonObject &extra)
{
    addProfile(profileUrl, extra);
    // The insert gives back no id, so the rows are read again and compared by exact link; no match
    // gives an empty string.
    for (const QJsonValue &row : rowsOf(QStringLiteral("linkedin_profiles"), QStringLiteral("id, profile_url"))) {
        if (row.toObject().value(QStringLiteral("profile_url")).toString() == profileUrl)
            return row.toObject().value(QStringLiteral("id")).toString();
    }
    return {};
}

void DashboardFixture::finishLatestRun(const QStringList &completedLinks)
{
    for (const QString &link : completedLinks)
        addProfile(link, {{QStringLiteral("name"), QStringLiteral("Researched")}, {QStringLiteral("short_reason"), QStringLiteral("Backs energy.")}});
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(runs.isEmpty());
    ASSERT_TRUE(runs.last());
    Q_EMIT runs.last()->ended(QString());
}

bool DashboardFixture::prepareFounderBridge(automation_test::BridgeFixture &bridge, const QString &linkedInSource)
{
    const std::optional<Session> session = client->storedSession();
    if (!session)
        return false;
    bridge.credentials.backendUrl = backend.url().toString();
    bridge.credentials.anonKey = backend.anonKey();
    bridge.credentials.accessToken = session->accessToken;
    bridge.credentials.refreshToken = session->refreshToken;
    bridge.credentials.userId = UuidText::upper(userId);
    bridge.credentials.linkedInSource = linkedInSource;
    // The credentials are filled in by now, and setUp is skipped when the real scripts cannot be
    // used.
    return bridge.useRealScripts() && bridge.setUp();
}

void DashboardFixture::showDashboardOn(const WorkflowContext &workflow)
{
    CurrentStepViewModel::Services services;
    services.trackAction = [](QString, int, QVariantMap) {};
    services.isPythonInstalled = [] { return true; };
    services.openAI = fake->serviceFactory(std::chrono::hours(24));
    auto *dashboard = new DashboardViewModel(workflow);
    auto *step = new CurrentStepViewModel(dashboard, context(), services);
    screen = std::make_unique<DashboardView>(dashboard, step);
    screen->resize(1400, 950);
    // The readers below test isVisible(), which is false for children of a window that was not
    // shown.
    screen->show();
}

DashboardViewModel &DashboardFixture::model() const
{
    return *screen->viewModel();
}

QPushButton *DashboardFixture::control() const
{
    return screen->findChild<QPushButton *>(QStringLiteral("stepControl"));
}

bool DashboardFixture::controlReads(const QString &text) const
{
    // Visible and enabled count as well as the text, so a test that waits for this can click next.
    return control()->isVisible() && control()->isEnabled() && control()->text() == text;
}

QString DashboardFixture::shown(const QString &name) const
{
    auto *label = screen->findChild<QLabel *>(name);
    return label && label->isVisible() ? label->text() : QString();
}
