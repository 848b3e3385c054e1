/*
 * Gives the automation tests a bridge that runs on temporary folders, plus the means to drive it
 * and see what it did. A BridgeFixture is filled first: its config, scripts and prompts have to be
 * in place before bridge() builds the service, and setUp() or a launch then runs on that one
 * instance. Launch completions gather in the fixture, notifications in a NotificationRecorder.
 * HeldCredentials stops launches at the moment they ask for credentials. Waiting is done by
 * waitFor on a condition, with a time limit, while blocking helpers run the generator script and
 * the account calls.
 */
#include "AutomationTestSupport.h"

#include "platform/AppSettings.h"
#include "platform/SignalWait.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/TestPaths.h"

#include "platform/SystemLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

namespace automation_test {

QString testScript(const QString &fileName)
{
    return testing_support::sourceDirectory() + QStringLiteral("/tests/automation/scripts/") + fileName;
}

QString pythonForTests()
{
    return QStringLiteral("/usr/bin/python3.11");
}

QString sharedVenvFolder()
{
    // The generic cache folder lies outside a fixture's temporary root, so the environment
    // survives when that root is deleted and the next fixture finds it again.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/dorizozo-tests-venv");
}

QString realScriptsFolder()
{
    return testing_support::sourceDirectory() + QStringLiteral("/Scripts");
}

QList<QJsonObject> jsonLines(const QString &path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // A file ending in a newline splits into a last empty piece, which is skipped: "{}\n" gives
    // one object. A line that isn't a JSON object still adds an empty one, so the size equals the
    // number of non-blank lines.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

bool logged(const QString &message)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message == message; });
}

NotificationRecorder::NotificationRecorder(const QStringList &names)
{
    // Each observer carries its own name into the one shared list, which keeps the order of
    // arrival across names.
    for (const QString &name : names)
        NotificationCenter::shared().observe(name, this, [this, name](const QVariantMap &info) { all.append({name, info}); });
}

QList<QVariantMap> NotificationRecorder::infos(const QString &name) const
{
    QList<QVariantMap> found;
    for (const RecordedNotification &notification : all)
        if (notification.name == name)
            found.append(notification.info);
    return found;
}

QStringList NotificationRecorder::browserLogs() const
{
    QStringList logs;
    // Stays empty unless BrowserLogUpdate was among the names given to the constructor. A
    // notification without a "log" value adds an empty string.
    for (const QVariantMap &info : infos(PythonBridgeService::BrowserLogUpdate))
        logs.append(info.value(QStringLiteral("log")).toString());
    return logs;
}

BridgeFixture::BridgeFixture()
{
    config.scriptsSource = m_root.path() + QStringLiteral("/source");
    config.agentFolder = m_root.path() + QStringLiteral("/lumenvale_Agent");
    config.venvFolder = sharedVenvFolder();
    config.pythonCandidates = {pythonForTests()};
    config.stopGrace = std::chrono::milliseconds(5000);
    QDir().mkpath(config.scriptsSource);

    credentials.backendUrl = QStringLiteral("http://127.0.0.1:9");
    credentials.anonKey = QStringLiteral("test-anon-key");
    credentials.accessToken = AccessToken;
    credentials.refreshToken = RefreshToken;
    credentials.userId = UserId;
}

// m_bridge is declared last and so destroyed first, while the credentials its provider points to,
// the launches and the temporary folder still exist.
BridgeFixture::~BridgeFixture() = default;

bool BridgeFixture::useRealScripts()
{
    config.scriptsSource = realScriptsFolder();
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost, 0))
        return false;
    // The port has to be read while the server listens, since serverPort() gives 0 once it is
    // closed. Closing then leaves an address where pip's connection is refused.
    const quint16 closedPort = closed.serverPort();
    closed.close();
    config.applicationEnvironment.insert(QStringLiteral("PIP_INDEX_URL"), QStringLiteral("http://127.0.0.1:%1/simple").arg(closedPort));
    config.applicationEnvironment.insert(QStringLiteral("PIP_TIMEOUT"), QStringLiteral("2"));
    config.applicationEnvironment.insert(QStringLiteral("PIP_RETRIES"), QStringLiteral("0"));
    QFile requirements(config.scriptsSource + QStringLiteral("/requirements.txt"));
    if (!requirements.open(QIODevice::ReadOnly))
        return false;
    QStringList packages;
    // Blank lines and comment lines drop out and the rest is trimmed: "a", "# note" and " b "
    // become "a" and "b", hashed below as "a\nb".
    for (const QByteArray &line : requirements.readAll().split('\n'))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith('#'))
            packages.append(QString::fromUtf8(line.trimmed()));
    // A second fixture has its own empty source folder, so the shared environment is made without
    // reading the repository's package list.
    BridgeFixture environmentOnly;
    if (!environmentOnly.setUp())
        return false;
    // Opening a file doesn't create its folder, so the stamp can be written only after the set-up
    // above has made the environment.
    QFile stamp(sharedVenvFolder() + QStringLiteral("/.dorizozo-packages"));
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    stamp.write(QCryptographicHash::hash(packages.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex() + '\n');
    return true;
}

void BridgeFixture::installScript(const QString &testFileName, const QString &runName)
{
    QFile source(testScript(testFileName));
    // A test script that can't be opened installs nothing and reports nothing. Otherwise
    // waiting_agent.py with the run name "connection_request_agent" lands as
    // connection_request_agent.py.
    if (source.open(QIODevice::ReadOnly))
        writeSourceFile(runName + QStringLiteral(".py"), source.readAll());
}

void BridgeFixture::writeSourceFile(const QString &relativePath, const QByteArray &content)
{
    // Writes wherever config.scriptsSource points at that moment; after useRealScripts() that is
    // the repository's own folder.
    const QString path = config.scriptsSource + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

PythonBridgeService &BridgeFixture::bridge()
{
    if (!m_bridge) {
        m_bridge = std::make_unique<PythonBridgeService>(config);
        m_bridge->setPrompts(prompts);
        if (!useAccountSession) {
            // The provider reads through a pointer at each call, so a test can change credentials
            // after the bridge exists and later launches get the new values.
            const AutomationCredentials *given = &credentials;
            m_bridge->setCredentialsProvider([given]() -> QCoro::Task<AutomationCredentials> { co_return *given; });
        }
    }
    return *m_bridge;
}

bool BridgeFixture::setUp()
{
    PythonBridgeService &service = bridge();
    bool ended = false;
    QObject receiver;
    // Observed before the set-up starts, so a notification sent during the call itself is not
    // missed.
    NotificationCenter::shared().observe(PythonBridgeService::PythonEnvironmentSetupComplete, &receiver,
                                         [&ended](const QVariantMap &) { ended = true; });
    service.setupPythonEnvironment();
    // The notification alone doesn't count as success; the service must also say its environment
    // is done.
    return waitFor([&] { return ended; }, std::chrono::seconds(180)) && service.environmentSetupDone();
}

AutomationCompletion BridgeFixture::recordLaunch()
{
    return [this](const AutomationResult &result, QProcess *process) { launches.push_back({result, process}); };
}

bool BridgeFixture::waitForLaunches(int count, int timeoutMs)
{
    // Counts from the fixture's beginning, not from this call: to wait for a second launch, pass
    // 2.
    return waitFor([&] { return static_cast<int>(launches.size()) >= count; }, std::chrono::milliseconds(timeoutMs));
}

ScopedSettings::~ScopedSettings()
{
    // A key set twice is listed twice; unsetting it again does no harm. The reload comes after the
    // loop so that it sees the variables gone.
    for (const QString &key : std::as_const(m_keys))
        qunsetenv(key.toUtf8().constData());
    AppSettings::shared().reload();
}

void ScopedSettings::set(const QString &key, const QString &value)
{
    m_keys.append(key);
    qputenv(key.toUtf8().constData(), value.toUtf8());
    AppSettings::shared().reload();
}

::testing::AssertionResult signInFounder()
{
    const QString email = QStringLiteral("automation-founder@example.com");
    const QString password = QStringLiteral("correct horse battery staple");
    AuthService &auth = AuthService::shared();
    runVoidTask(auth.checkSession());
    if (auth.currentUser())
        return ::testing::AssertionSuccess();
    // A timed-out sign-in falls back to a default result, and the check for a current user keeps
    // that from passing as success. Failure here leads on to sign-up.
    if (runTask(auth.signIn(email, password)).value_or(BackendResult<void>()).ok() && auth.currentUser())
        return ::testing::AssertionSuccess();
    const auto signedUp = runTask(auth.signUp(email, password));
    if (!signedUp)
        return ::testing::AssertionFailure() << "sign-up timed out";
    if (!signedUp->ok())
        return ::testing::AssertionFailure() << "sign-up failed: " << signedUp->error().description().toStdString();
    if (!auth.currentUser())
        return ::testing::AssertionFailure() << "signed up, but no user is signed in";
    return ::testing::AssertionSuccess();
}

struct HeldCredentials::State
{
    AutomationCredentialsProvider provider;
    QTimer gate;
    int waiting = 0;
    bool released = false;
};

HeldCredentials::HeldCredentials(AutomationCredentialsProvider provider)
    : m_state(std::make_shared<State>())
{
    m_state->provider = std::move(provider);
    // With an interval of 0, a repeating timer would fire on every turn of the event loop.
    m_state->gate.setSingleShot(true);
}

HeldCredentials::~HeldCredentials()
{
    // Releasing just starts the timer, so waiting launches go on in a later turn of the event
    // loop. The state is shared with the provider handed out, which keeps the timer alive after
    // this object is gone.
    release();
}

AutomationCredentialsProvider HeldCredentials::provider() const
{
    return [state = m_state]() -> QCoro::Task<AutomationCredentials> {
        // Once released, later launches pass straight through and are never counted as waiting.
        if (!state->released) {
            ++state->waiting;
            const bool opened = co_await SignalWait(&state->gate, &QTimer::timeout);
            Q_UNUSED(opened);
            --state->waiting;
        }
        co_return co_await fetchCredentials(state->provider);
    };
}

int HeldCredentials::waiting() const
{
    return m_state->waiting;
}

void HeldCredentials::release()
{
    // The flag is set before the timer starts, so a launch arriving in between doesn't wait.
    // waiting() falls only when the event loop runs, so callers have to wait for 0.
    m_state->released = true;
    m_state->gate.start(0);
}

bool writeDemoSource(const QJsonArray &investors, const QString &folder, const QTemporaryDir &scratch)
{
    const QString listPath = scratch.filePath(QStringLiteral("investors.json"));
    QFile list(listPath);
    if (!list.open(QIODevice::WriteOnly) || list.write(QJsonDocument(investors).toJson()) < 0)
        return false;
    // Closing flushes the list to disk before the generator reads it.
    list.close();
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(pythonForTests(), {realScriptsFolder() + QStringLiteral("/generate_demo_source.py"), QStringLiteral("--investors"),
                                       listPath, QStringLiteral("--out"), folder});
    // The exit code means something only after a normal exit, so the status is checked first. A
    // generator that can't start or takes over 60 seconds gives false.
    return generator.waitForFinished(60000) && generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
}

} // namespace automation_test
