// Shared pieces of the automation tests: a temporary scripts folder filled from
// tests/automation/scripts, one virtual environment for the whole test run, answers for the
// bridge's dialogs, fixed credentials and a recorder of notifications.
#pragma once

#include "platform/NotificationCenter.h"
#include "services/automation/AutomationPrompts.h"
#include "services/automation/PythonBridgeService.h"

#include <QObject>
#include <QPointer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace automation_test {

inline const QString AccessToken = QStringLiteral("test-access-token-7f3a");
inline const QString RefreshToken = QStringLiteral("test-refresh-token-91bc");
inline const QString UserId = QStringLiteral("0B5E3C7A-1D2F-4A6B-8C9D-0E1F2A3B4C5D");

QString testScript(const QString &fileName);
QString pythonForTests();

struct RecordedNotification
{
    QString name;
    QVariantMap info;
};

// Whether the in-process system log holds a line with exactly this message.
bool logged(const QString &message);

class NotificationRecorder : public QObject
{
public:
    explicit NotificationRecorder(const QStringList &names);
    QList<QVariantMap> infos(const QString &name) const;
    QStringList browserLogs() const;
    QList<QVariantMap> progress() const { return infos(PythonBridgeService::AutomationProgress); }
    int count(const QString &name) const { return static_cast<int>(infos(name).size()); }

    QList<RecordedNotification> all;
};

class FakePrompts : public AutomationPrompts
{
public:
    bool offerPythonInstallation() override { return ++installOffers, acceptInstall; }
    bool askToCheckPythonAgain() override { return ++checkAgainQuestions, checkAgainQuestions <= checkAgainTimes; }
    bool showSetupError(const QString &sentence, bool) override
    {
        setupErrors.append(sentence);
        return false;
    }
    bool offerPackageRetry(const QString &description) override
    {
        packageFailures.append(description);
        return packageFailures.size() <= retryTimes;
    }
    bool confirmBrowserClosed() override { return ++browserWarnings, confirmBrowser; }
    void openUrl(const QUrl &url) override { openedUrls.append(url); }

    bool acceptInstall = false;
    bool confirmBrowser = true;
    int checkAgainTimes = 0;
    int retryTimes = 0;
    int installOffers = 0;
    int checkAgainQuestions = 0;
    int browserWarnings = 0;
    QStringList setupErrors;
    QStringList packageFailures;
    QList<QUrl> openedUrls;
};

struct Launch
{
    AutomationResult result;
    QPointer<QProcess> process;
};

// A bridge on its own agent and scripts folders, sharing the test run's virtual environment.
class BridgeFixture
{
public:
    BridgeFixture();
    ~BridgeFixture();

    // Runs the repository's Scripts folder. Its package list counts as installed in the shared
    // virtual environment and the package index is one nobody serves, so set-up stays offline.
    // False when that environment cannot be made.
    bool useRealScripts();
    // Installs a test script under the name the bridge runs it by (e.g. "linkedin_automation").
    void installScript(const QString &testFileName, const QString &runName);
    void writeSourceFile(const QString &relativePath, const QByteArray &content);
    // Creates the bridge; call after the scripts are in place.
    PythonBridgeService &bridge();
    // Destroys the bridge, as if its owner went away in the middle of a run.
    void dropBridge() { m_bridge.reset(); }
    // Runs the set-up and waits for its notification.
    bool setUp();
    AutomationCompletion recordLaunch();
    bool waitForLaunches(int count, int timeoutMs = 60000);

    PythonBridgeService::Config config;
    // Leaves the credentials to the bridge's own default, the account session of AuthService,
    // instead of the fixed ones below.
    bool useAccountSession = false;
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    AutomationCredentials credentials;
    std::vector<Launch> launches;

private:
    QTemporaryDir m_root;
    std::unique_ptr<PythonBridgeService> m_bridge;
};

// Holds a bridge's launches at their credentials, as a slow renewal of the session would: a
// launch waits until release(), then goes on with what `provider` gives. Released when destroyed.
class HeldCredentials
{
public:
    explicit HeldCredentials(AutomationCredentialsProvider provider);
    ~HeldCredentials();
    HeldCredentials(const HeldCredentials &) = delete;
    HeldCredentials &operator=(const HeldCredentials &) = delete;

    // What the bridge is given (PythonBridgeService::setCredentialsProvider).
    AutomationCredentialsProvider provider() const;
    // How many launches wait now.
    int waiting() const;
    void release();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Application settings for one test, taken back at its end.
class ScopedSettings
{
public:
    ~ScopedSettings();
    void set(const QString &key, const QString &value);

private:
    QStringList m_keys;
};

// Signs the founder in through the application's account session (AuthService), creating the
// account the first time.
::testing::AssertionResult signInFounder();

// Writes the demo LinkedIn source folder for these investors with the repository's generator;
// the investor list goes to a file in `scratch`.
bool writeDemoSource(const QJsonArray &investors, const QString &folder, const QTemporaryDir &scratch);

// The JSON objects of a JSON-lines file, such as a source folder's sent/*.jsonl; none when absent.
QList<QJsonObject> jsonLines(const QString &path);

// The virtual environment that every bridge test shares, created once per test run.
QString sharedVenvFolder();
// The repository's automation scripts.
QString realScriptsFolder();

} // namespace automation_test
