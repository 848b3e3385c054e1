/*
 * Runs the Python environment set-up of PythonBridgeService and checks what it leaves on disk, in
 * the log and in front of the user. A test fills the fixture's config and scripts first, then
 * calls setUp(), then reads three records: the shared SystemLog, the notifications caught by a
 * NotificationRecorder, and the questions counted by fixture.prompts. The virtual environment
 * folder is shared between tests, so its package stamp outlives a single fixture. Tests that
 * depend on that stamp remove it, write it themselves, or start a second fixture over the same
 * folder.
 */
#include "AutomationTestSupport.h"

#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace automation_test;
using namespace std::chrono_literals;

namespace {

bool anyLogStartsWith(const QString &prefix)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message.startsWith(prefix); });
}

// Compares the whole message, so only attempts for exactly this package count, and only those
// logged since the last clear().
int installAttempts(const QString &package)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return static_cast<int>(std::count_if(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) {
        return entry.message == QStringLiteral("📦 Installing package: ") + package;
    }));
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port. The server closes when it goes out of scope on
    // return, so a later connection to that number is refused at once instead of timing out.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A file that cannot be opened reads as an empty string, just like an empty file, so comparing
// with non-empty text also proves that the file exists.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class BridgeSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is shared by the whole process. Entries of an earlier test would otherwise
        // satisfy or spoil the searches of this one.
        SystemLog::shared().clear();
        // Room for a long set-up, so that its early entries are still there when the test looks
        // for them.
        SystemLog::shared().setCapacity(100000);
    }
    void TearDown() override { SystemLog::shared().setCapacity(SystemLog::defaultCapacity); }

    BridgeFixture fixture;
};

} // namespace

TEST_F(BridgeSetup, PreparesTheAgentFolderAndKeepsTheScriptsCopyCurrent)
{
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("linkedin_automation"));
    fixture.writeSourceFile(QStringLiteral("dorizozo_automation/__init__.py"), "VERSION = 2\n");
    const QString copy = fixture.config.agentFolder + QStringLiteral("/Scripts");
    QDir().mkpath(copy + QStringLiteral("/dorizozo_automation"));
    // The copy starts at version 1 while the source holds version 2, so the set-up has to replace
    // an existing file, not merely add missing ones.
    QFile stale(copy + QStringLiteral("/dorizozo_automation/__init__.py"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("VERSION = 1\n");
    stale.close();
    // This script has no counterpart in the source, so the refreshed copy must no longer contain
    // it.
    QFile removed(copy + QStringLiteral("/removed_script.py"));
    ASSERT_TRUE(removed.open(QIODevice::WriteOnly));
    removed.close();

    // The recorder must exist before setUp(), because the notification is posted while that call
    // runs.
    NotificationRecorder recorder({PythonBridgeService::PythonEnvironmentSetupComplete});
    ASSERT_TRUE(fixture.setUp());
    PythonBridgeService &bridge = fixture.bridge();
    EXPECT_EQ(bridge.pythonPath(), pythonForTests());
    EXPECT_EQ(bridge.venvPythonPath(), sharedVenvFolder() + QStringLiteral("/bin/python"));
    EXPECT_TRUE(QFileInfo(bridge.venvPythonPath()).isExecutable());
    EXPECT_EQ(readFile(copy + QStringLiteral("/dorizozo_automation/__init__.py")), QStringLiteral("VERSION = 2\n"));
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/linkedin_automation.py")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/removed_script.py")));
    EXPECT_FALSE(bridge.isVerifyingPackages());
    // ASSERT rather than EXPECT, because the next line reads the first element.
    ASSERT_EQ(recorder.all.size(), 1);
    EXPECT_TRUE(recorder.all[0].info.value("success").toBool());

    // Emptied so that the last check speaks of the second call alone: a repeated set-up logs that
    // it skips and posts no second notification.
    recorder.all.clear();
    bridge.setupPythonEnvironment();
    EXPECT_TRUE(logged(QStringLiteral("✅ Environment already set up, skipping")));
    EXPECT_TRUE(recorder.all.isEmpty());
}

// Offline, a failed install is shown once in words, tried again only when the user asks, and
// not tried or shown again by the next start; the scripts still run.
TEST_F(BridgeSetup, WithoutAPackageIndexTheFailureIsShownOnceAndRetriedOnlyWhenAsked)
{
    const QString index = QStringLiteral("http://127.0.0.1:%1/simple").arg(closedPort());
    const QString package = QStringLiteral("dorizozo-no-such-package==1.0");
    // pip reads its options from PIP_ variables. The refused index makes the install fail with or
    // without a network, and the short timeout and zero retries keep pip from repeating the
    // connection and slowing the test.
    fixture.config.applicationEnvironment.insert(QStringLiteral("PIP_INDEX_URL"), index);
    fixture.config.applicationEnvironment.insert(QStringLiteral("PIP_TIMEOUT"), QStringLiteral("2"));
    fixture.config.applicationEnvironment.insert(QStringLiteral("PIP_RETRIES"), QStringLiteral("0"));
    fixture.writeSourceFile(QStringLiteral("requirements.txt"), "# packages of the scripts\n" + package.toUtf8() + "\n");
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("linkedin_automation"));
    // The user asks for one retry and then gives up, which makes two install attempts and two
    // failure messages.
    fixture.prompts->retryTimes = 1;
    NotificationRecorder recorder({PythonBridgeService::PythonEnvironmentSetupComplete, PythonBridgeService::BrowserLogUpdate});

    ASSERT_TRUE(fixture.setUp());
    PythonBridgeService &bridge = fixture.bridge();
    EXPECT_EQ(installAttempts(package), 2) << "the first attempt and the one the user asked for";
    ASSERT_EQ(fixture.prompts->packageFailures.size(), 2);
    EXPECT_TRUE(fixture.prompts->packageFailures[1].contains(package));
    EXPECT_TRUE(fixture.prompts->packageFailures[1].contains(QStringLiteral("still work")));
    EXPECT_EQ(bridge.failedPackages(), QStringList{package});
    // Two attempts still end in a single notification. It reports success although a package is
    // missing, and names that package in failedPackages.
    const auto setups = recorder.infos(PythonBridgeService::PythonEnvironmentSetupComplete);
    ASSERT_EQ(setups.size(), 1);
    EXPECT_TRUE(setups[0].value("success").toBool());
    EXPECT_EQ(setups[0].value("failedPackages").toStringList(), QStringList{package});

    bridge.runLinkedInAutomation({QStringLiteral("https://www.linkedin.com/in/ana-example")}, fixture.recordLaunch());
    ASSERT_TRUE(fixture.waitForLaunches(1));
    EXPECT_TRUE(fixture.launches[0].result.succeeded);
    EXPECT_TRUE(waitFor([&] { return !recorder.infos(PythonBridgeService::BrowserLogUpdate).isEmpty(); }, 20s));

    // Cleared so that installAttempts() below counts the next start alone; the two attempts above
    // would otherwise be included.
    SystemLog::shared().clear();
    // A second fixture stands for a restart of the application. It gets the same scripts and pip
    // settings, and what the first start left in the shared environment folder tells it that this
    // package list has already failed.
    BridgeFixture nextStart;
    nextStart.config.scriptsSource = fixture.config.scriptsSource;
    nextStart.config.applicationEnvironment = fixture.config.applicationEnvironment;
    ASSERT_TRUE(nextStart.setUp());
    EXPECT_EQ(installAttempts(package), 0);
    EXPECT_TRUE(nextStart.prompts->packageFailures.isEmpty());
    EXPECT_EQ(nextStart.bridge().failedPackages(), QStringList{package}) << "still known, not shown again";
}

// Scripts that need nothing beyond the standard library: no pip, no install, and the stamp of
// the empty list written, so the next start skips the step at once.
TEST_F(BridgeSetup, AnEmptyRequirementsFileInstallsNothingAndWritesItsStamp)
{
    // Another test may have left a stamp in the shared folder. Without the removal, an old
    // matching stamp could pass the last check with nothing written.
    QFile::remove(sharedVenvFolder() + QStringLiteral("/.dorizozo-packages"));
    fixture.writeSourceFile(QStringLiteral("requirements.txt"), "# the standard library only\n");
    ASSERT_TRUE(fixture.setUp());
    EXPECT_FALSE(anyLogStartsWith(QStringLiteral("📦 Installing")));
    EXPECT_TRUE(fixture.bridge().failedPackages().isEmpty());
    EXPECT_TRUE(fixture.prompts->packageFailures.isEmpty());
    // The stamp is the SHA-256 of the package list in hex, followed by a line feed. The comment
    // line of the requirements is not part of the list, so the hash here is taken over no bytes at
    // all.
    EXPECT_EQ(readFile(sharedVenvFolder() + QStringLiteral("/.dorizozo-packages")),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex() + '\n'));
}

TEST_F(BridgeSetup, AStampOfTheSamePackageListSkipsInstallation)
{
    // Kept without the line feed that the requirements file adds, because the stamp is hashed over
    // the list itself and not over the file's bytes.
    const QByteArray packages = "dorizozo-already-installed-package";
    fixture.writeSourceFile(QStringLiteral("requirements.txt"), packages + "\n");
    fixture.installScript(QStringLiteral("env_dump.py"), QStringLiteral("linkedin_automation"));
    ASSERT_TRUE(fixture.setUp()) << "the first set-up creates the shared environment when needed";
    QFile stamp(sharedVenvFolder() + QStringLiteral("/.dorizozo-packages"));
    ASSERT_TRUE(stamp.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written by hand, so the stamp matches the list whatever the first set-up made of the
    // package.
    stamp.write(QCryptographicHash::hash(packages, QCryptographicHash::Sha256).toHex() + '\n');
    stamp.close();

    SystemLog::shared().clear();
    // A new fixture is needed because the first bridge has finished its set-up and would skip
    // every step, not just the packages. Sharing the scripts source gives the same list and so the
    // same hash.
    BridgeFixture again;
    again.config.scriptsSource = fixture.config.scriptsSource;
    ASSERT_TRUE(again.setUp());
    EXPECT_TRUE(logged(QStringLiteral("✅ Packages already installed, skipping package installation")));
    EXPECT_FALSE(anyLogStartsWith(QStringLiteral("📦 Installing package")));
    EXPECT_TRUE(again.bridge().failedPackages().isEmpty());
}

TEST_F(BridgeSetup, MissingPythonLeadsTheUserToTheInstallerUntilTheyCancel)
{
    // The only candidate is a path that does not exist, so the search finds no Python even on a
    // computer that has one.
    fixture.config.pythonCandidates = {fixture.config.agentFolder + QStringLiteral("/no-python/python3.11")};
    fixture.prompts->acceptInstall = true;
    // The user says "check again" twice and cancels at the third question, hence three questions
    // below. The installer is still offered once and its page opened once.
    fixture.prompts->checkAgainTimes = 2;
    NotificationRecorder recorder({PythonBridgeService::PythonEnvironmentSetupComplete});
    EXPECT_FALSE(fixture.setUp());
    EXPECT_EQ(fixture.prompts->installOffers, 1);
    EXPECT_EQ(fixture.prompts->checkAgainQuestions, 3);
    ASSERT_EQ(fixture.prompts->openedUrls.size(), 1);
    EXPECT_EQ(fixture.prompts->openedUrls[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(fixture.prompts->setupErrors, QStringList({"Failed to set up the required environment: the automation tools could not be set up on this "
                                                         "computer. Install Python 3.11 and its venv module with your system's software installer, "
                                                         "check your internet connection, then try again."}));
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Failed to set up the required environment: Python installation verification was canceled by user")));
    // A failed set-up also posts its notification once, and leaves the bridge neither done nor
    // still setting up.
    ASSERT_EQ(recorder.all.size(), 1);
    EXPECT_FALSE(fixture.bridge().environmentSetupDone());
    EXPECT_FALSE(fixture.bridge().isSettingUp());
}

// The real alert of a set-up whose virtual environment cannot be made: its opening, then why and
// what to do in words; the command's status stays in the log.
TEST_F(BridgeSetup, AFailedSetUpAlertSaysWhyAndWhatToDoAndLeavesTheCommandsWordsToTheLog)
{
    QTemporaryDir pythonFolder;
    ASSERT_TRUE(pythonFolder.isValid());
    // A Python 3.11 that answers its version and fails every other command, as one without its
    // venv module does.
    const QString python = pythonFolder.filePath(QStringLiteral("python3.11"));
    QFile script(python);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Python 3.11.9'; exit 0; fi\nexit 1\n");
    script.close();
    // A newly written file is not executable, and the set-up has to run this one as a program.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    fixture.config.pythonCandidates = {python};
    // A folder of its own, so that the environment is made here rather than taken as shared.
    fixture.config.venvFolder = pythonFolder.filePath(QStringLiteral("venv"));
    // Replaces the recording prompts with real message boxes, and has to happen before setUp()
    // shows the alert.
    fixture.bridge().setPrompts(std::make_shared<MessageBoxPrompts>());
    QString title;
    QString sentence;
    // A modal alert holds up the code that opened it until someone answers. The timer keeps firing
    // in the alert's own event loop, copies its text and clicks its first button; without it the
    // test would hang. Ticks with no box open do nothing.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->text();
            sentence = box->informativeText();
            box->buttons().first()->click();
        }
    });
    answer.start();
    EXPECT_FALSE(fixture.setUp());
    EXPECT_EQ(title, QStringLiteral("Python Setup Error"));
    EXPECT_EQ(sentence.toStdString(), "Failed to set up the required environment: the automation tools could not be set up on this computer. "
                                      "Install Python 3.11 and its venv module with your system's software installer, check your internet "
                                      "connection, then try again.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Failed to set up the required environment: Command failed with status 1")));
}

TEST_F(BridgeSetup, BrowserAutomationStepNeedsTheEnvironmentFirst)
{
    PythonBridgeService &bridge = fixture.bridge();
    std::optional<bool> answer;
    // The optional tells "not answered" from "answered no". The check follows without any waiting,
    // so the callback has to run before setupBrowserAutomation() returns.
    bridge.setupBrowserAutomation([&answer](bool ready) { answer = ready; });
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(bridge.browserAutomationSetup());
}
