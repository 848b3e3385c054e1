// The environment set-up of PythonBridgeService: the interpreter, the agent folder with its
// copy of the scripts, the virtual environment and the packages the scripts list.
#include "services/automation/PythonBridgeService.h"

#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/automation/AutomationPrompts.h"
#include "services/automation/PythonChecker.h"
#include "services/automation/ScriptEnvironment.h"
#include "services/failure/FailureWords.h"

#include <QCoro/QCoroProcess>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// The stamp lives inside the virtual environment, so removing a broken environment removes the
// stamp too and the packages are installed afresh.
const QString stampFileName = QStringLiteral(".dorizozo-packages");
// PackageStamp writes and reads its lines with this same prefix; stamps already on disk would lose
// their failed packages if it changed.
const QByteArray failedLinePrefix = "failed: ";
// This text is also a signal: prepareAgentFolder reports it and setupFailure compares against it
// to choose the cause, so both must use this constant.
const QString scriptsMissingText = QStringLiteral("Scripts not found in application bundle");

// Python writes these files beside the scripts as it runs them. Leaving them out on both sides of
// the sync means they are neither copied nor deleted as strangers in the target.
bool isCacheFile(const QString &relativePath)
{
    return relativePath.contains(QStringLiteral("__pycache__")) || relativePath.endsWith(QStringLiteral(".pyc"));
}

// Paths are relative to root, so the lists of two folders can be compared directly. Hidden files
// are included.
QStringList relativeFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString relative = base.relativeFilePath(it.next());
        if (!isCacheFile(relative))
            files.append(relative);
    }
    return files;
}

// A file that cannot be opened counts as different, which makes syncFolder attempt a fresh copy.
// Comparing sizes first avoids reading two files whose lengths already differ.
bool sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    return first.size() == second.size() && first.readAll() == second.readAll();
}

// Makes the copy match the source: changed files are replaced, removed ones deleted, so an
// updated application never runs stale scripts.
bool syncFolder(const QString &source, const QString &target, QString *error)
{
    const QStringList sourceFiles = relativeFiles(source);
    for (const QString &relative : sourceFiles) {
        const QString from = source + QLatin1Char('/') + relative;
        const QString to = target + QLatin1Char('/') + relative;
        if (QFileInfo::exists(to) && sameContent(from, to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy refuses to overwrite an existing file, so the old copy has to go first.
        QFile::remove(to);
        // The first failed copy ends the sync before any deletion. Files already copied stay, and
        // the next run skips them because their content matches.
        if (!QFile::copy(from, to)) {
            *error = QStringLiteral("Could not copy %1 to %2").arg(from, to);
            return false;
        }
        // The copy takes the source's permissions, and a read-only source would leave a copy its
        // owner cannot write.
        QFile::setPermissions(to, QFile::permissions(from) | QFileDevice::WriteOwner);
    }
    for (const QString &relative : relativeFiles(target))
        if (!sourceFiles.contains(relative))
            QFile::remove(target + QLatin1Char('/') + relative);
    return true;
}

// The digest covers the exact text and order of the list: "a" and "b" are hashed as "a\nb", so
// adding a package, changing a version or reordering lines gives a new digest and triggers an
// installation.
QByteArray packagesDigest(const QStringList &packages)
{
    return QCryptographicHash::hash(packages.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
}

// The outcome of the last installation of a package list: the list's digest on the first line,
// then one line per package that failed. An attempt that failed is not repeated on its own.
struct PackageStamp
{
    QByteArray digest;
    QStringList failed;

    // Returns nothing when the file cannot be opened, which the caller treats as no earlier
    // installation. An empty file gives an empty digest, which cannot equal the 64 hex characters
    // of a SHA-256 digest.
    static std::optional<PackageStamp> read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> lines = file.readAll().split('\n');
        PackageStamp stamp{lines.value(0).trimmed(), {}};
        // Lines without the prefix are ignored, including the empty piece after the final newline.
        // For "failed: numpy" the 8 characters of the prefix are cut off and "numpy" is kept.
        for (const QByteArray &line : lines.mid(1))
            if (line.startsWith(failedLinePrefix))
                stamp.failed.append(QString::fromUtf8(line.mid(failedLinePrefix.size()).trimmed()));
        return stamp;
    }

    // Replaces the whole file, so failures of an earlier attempt do not linger. One failed package
    // gives two lines, the digest and then "failed: numpy". The result is false if the file cannot
    // be opened or takes fewer bytes than the text has.
    bool write(const QString &path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QByteArray text = digest + '\n';
        for (const QString &package : failed)
            text += failedLinePrefix + package.toUtf8() + '\n';
        return file.write(text) == text.size();
    }
};

// The promise not to try again holds because installRequiredPackages writes the stamp before it
// shows this text.
QString packageFailureText(const QStringList &failed)
{
    return QStringLiteral("These Python packages could not be installed: %1.\n\n"
                          "Research, outreach and the inbox still work: the scripts run on Python's standard library, "
                          "and only what needs these packages is missing. Dorizozo will not try again on its own; "
                          "choose Try Again when you are connected to the internet.")
        .arg(failed.join(QStringLiteral(", ")));
}

// A set-up that did not find the scripts it copies lacks a part of the app; any other failure is
// the set-up's own.
Failure setupFailure(const QString &description)
{
    if (description == scriptsMissingText)
        return Failure::because(Failure::Cause::ScriptMissing, description);
    return Failure::because(Failure::Cause::SetupFailed, description);
}

} // namespace

// Callers can use this repeatedly: a finished set-up is left alone, and one still running is
// caught by the check in setupPythonEnvironment.
void PythonBridgeService::triggerSetupIfNeeded()
{
    if (m_environmentSetupDone) {
        m_logger.info(QStringLiteral("triggerSetupIfNeeded: Original environment already set up."));
        return;
    }
    m_logger.info(QStringLiteral("triggerSetupIfNeeded: Triggering original setupPythonEnvironment."));
    setupPythonEnvironment();
}

void PythonBridgeService::setupPythonEnvironment()
{
    setIsVerifyingPackages(true);
    m_logger.info(QStringLiteral("🚀 Setting up Python environment"));
    if (m_environmentSetupDone) {
        m_logger.info(QStringLiteral("✅ Environment already set up, skipping"));
        return;
    }
    // Two set-ups at once would work on the same agent folder and virtual environment. The second
    // request starts nothing; its caller learns the outcome from the notification that finishSetup
    // posts.
    if (m_settingUp) {
        m_logger.info(QStringLiteral("⏳ Python environment setup already running; waiting for it to end"));
        return;
    }
    // The flag must be set before runSetup, because a QCoro task begins running at the call and
    // could reach finishSetup, which clears the flag, before the call returns.
    setSettingUp(true);
    // The returned task is dropped on purpose: a QCoro coroutine keeps running without it, and the
    // result is delivered through finishSetup.
    runSetup();
}

// Runs the steps in order: find Python, copy the scripts, create or reuse the virtual environment,
// install packages. Failure in one of the first three ends the set-up through finishSetup(false);
// packages that fail to install do not.
QCoro::Task<> PythonBridgeService::runSetup()
{
    // The bridge may be destroyed while the coroutine is suspended. After each co_await this
    // pointer has to be tested before any member is touched, and a vanished bridge ends the
    // coroutine without a notification.
    QPointer<PythonBridgeService> self(this);
    m_logger.info(QStringLiteral("🔍 Starting Python path search with completion handler"));
    // The callee writes through a pointer to this local, which stays valid because this frame is
    // suspended, not gone, during the wait.
    QString cancelText;
    const std::optional<QString> python = co_await findPythonWithHelp(&cancelText);
    if (!self)
        co_return;
    if (!python) {
        m_logger.error(QStringLiteral("❌ Failed to find Python path: %1").arg(cancelText));
        finishSetup(false, cancelText);
        co_return;
    }
    m_logger.info(QStringLiteral("✅ Python found at: %1").arg(*python));
    // runPythonCommand and runVenvCommand both read the stored path, so it must be set before
    // either is called.
    setPythonPath(*python);

    QString error;
    if (!prepareAgentFolder(&error)) {
        finishSetup(false, error);
        co_return;
    }

    const QString venv = venvFolder();
    const QString venvPython = venv + QStringLiteral("/bin/python");
    m_logger.info(QStringLiteral("📁 Scripts path: %1").arg(scriptsFolder()));
    m_logger.info(QStringLiteral("📁 Virtual environment path: %1").arg(venv));
    // An executable bin/python is the sole test for reusing the environment; the interpreter is
    // not run here.
    if (QFileInfo(venvPython).isExecutable()) {
        m_logger.info(QStringLiteral("✅ Virtual environment already exists"));
    } else {
        // A folder without a working interpreter (an interrupted earlier set-up) is rebuilt.
        if (QFileInfo::exists(venv))
            QDir(venv).removeRecursively();
        m_logger.info(QStringLiteral("🔧 Creating new virtual environment"));
        // The environment is created without pip; installPackages adds it through ensurepip, so a
        // script folder that lists no packages needs no pip at all.
        const QStringList createArguments = {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--without-pip"), venv};
        error = co_await runPythonCommand(createArguments);
        if (!self)
            co_return;
        if (!error.isEmpty()) {
            finishSetup(false, error);
            co_return;
        }
        m_logger.info(QStringLiteral("✅ Virtual environment created successfully"));
    }
    // This has to come before the package step, since runVenvCommand refuses to run while the path
    // is empty.
    setVenvPythonPath(venvPython);
    m_logger.info(QStringLiteral("🐍 Virtual environment Python path: %1").arg(venvPython));

    const QStringList failed = co_await installRequiredPackages();
    if (!self)
        co_return;
    // Stored before finishSetup, which puts the member into the notification.
    setFailedPackages(failed);
    if (!failed.isEmpty())
        m_logger.error(QStringLiteral("⚠️ Packages that could not be installed: %1; the scripts run without them")
                           .arg(failed.join(QStringLiteral(", "))));
    // Set even when packages failed, because the scripts can run without them. From here on,
    // further set-up requests return early.
    setEnvironmentSetupDone(true);
    setIsVerifyingPackages(false);
    m_logger.info(QStringLiteral("🎉 Core Python environment setup completed successfully"));
    finishSetup(true, {});
}

// Returns the packages that are not installed; an empty list means none failed. A stamp with the
// same digest answers without running pip, so earlier failures are reported again but not retried.
QCoro::Task<QStringList> PythonBridgeService::installRequiredPackages()
{
    QPointer<PythonBridgeService> self(this);
    const QStringList packages = requiredPackages();
    const QString stampPath = venvFolder() + QLatin1Char('/') + stampFileName;
    const QByteArray digest = packagesDigest(packages);
    const std::optional<PackageStamp> previous = PackageStamp::read(stampPath);
    // The digest alone decides. If the stamp lists "numpy" as failed and the list is unchanged,
    // "numpy" is returned at once.
    if (previous && previous->digest == digest) {
        m_logger.info(QStringLiteral("✅ Packages already installed, skipping package installation"));
        co_return previous->failed;
    }
    // The references point to locals in the coroutine frame, so they remain valid across the waits
    // in the loop below. A stamp that cannot be written is logged and does not fail the set-up.
    const auto stampWith = [this, &stampPath, &digest](const QStringList &failed) {
        if (!PackageStamp{digest, failed}.write(stampPath))
            m_logger.error(QStringLiteral("⚠️ Could not write the package stamp %1").arg(stampPath));
    };
    if (packages.isEmpty()) {
        m_logger.info(QStringLiteral("✅ Packages already installed, skipping package installation"));
        stampWith({});
        co_return {};
    }
    // Each round installs the full list, not just the failures, and rewrites the stamp. The loop
    // ends when nothing failed, the user declines or the bridge is gone.
    while (true) {
        const QStringList failed = co_await installPackages(packages);
        // The value has no use here, as runSetup returns as soon as it sees that the bridge is
        // gone.
        if (!self)
            co_return packages;
        // Written before the question is asked, so the outcome is on disk even if the application
        // ends while the prompt is open.
        stampWith(failed);
        if (failed.isEmpty() || !m_prompts->offerPackageRetry(packageFailureText(failed)))
            co_return failed;
        m_logger.info(QStringLiteral("🔄 Trying the package installation again, as asked"));
    }
}

// Returns the interpreter's path, or nothing if the user gives up or the bridge is destroyed.
// cancelText is filled only when the user declines, and runSetup reports it as the error.
QCoro::Task<std::optional<QString>> PythonBridgeService::findPythonWithHelp(QString *cancelText)
{
    QPointer<PythonBridgeService> self(this);
    m_logger.info(QStringLiteral("🔍 Starting Python path search..."));
    // Configured candidates replace the default ones entirely; the two lists are not merged.
    const PythonChecker checker(m_config.pythonCandidates.isEmpty() ? PythonChecker::defaultCandidates() : m_config.pythonCandidates);
    std::optional<QString> found = co_await checker.findPythonPathAsync();
    if (found || !self)
        co_return found;
    m_logger.error(QStringLiteral("⚠️ Python 3.11 not found in any common installation paths"));
    m_logger.info(QStringLiteral("📱 Showing Python installation alert to user"));
    if (!m_prompts->offerPythonInstallation()) {
        m_logger.error(QStringLiteral("❌ User canceled Python installation"));
        *cancelText = QStringLiteral("Python installation was canceled by user");
        co_return std::nullopt;
    }
    // The page is opened once, ahead of the loop; later rounds only ask whether to check again.
    openInstallerPage();
    m_logger.info(QStringLiteral("⏳ Waiting for user to complete Python installation..."));
    // There is no limit on attempts. Each round needs the user's consent before the candidates are
    // tried again.
    while (true) {
        m_logger.info(QStringLiteral("📱 Showing Python installation verification dialog"));
        if (!m_prompts->askToCheckPythonAgain()) {
            m_logger.error(QStringLiteral("❌ User canceled Python installation verification"));
            *cancelText = QStringLiteral("Python installation verification was canceled by user");
            co_return std::nullopt;
        }
        m_logger.info(QStringLiteral("🔍 Checking if Python was installed..."));
        found = co_await checker.findPythonPathAsync();
        if (!self)
            co_return std::nullopt;
        if (found) {
            m_logger.info(QStringLiteral("✅ Found system Python at: %1 after installation").arg(*found));
            co_return found;
        }
        m_logger.error(QStringLiteral("⚠️ Python still not found after installation attempt"));
        m_logger.info(QStringLiteral("🔄 Asking user to try checking again..."));
    }
}

// Must succeed before the virtual environment is made. On failure it returns false with the reason
// in error, which runSetup passes on unchanged.
bool PythonBridgeService::prepareAgentFolder(QString *error)
{
    m_logger.info(QStringLiteral("📁 Using Caches path: %1").arg(m_config.agentFolder));
    // An empty path is refused outright. mkpath also succeeds when the folder already exists, so
    // repeated set-ups pass.
    if (m_config.agentFolder.isEmpty() || !QDir().mkpath(m_config.agentFolder)) {
        m_logger.error(QStringLiteral("❌ Could not access Caches directory"));
        *error = QStringLiteral("Could not access Caches directory");
        return false;
    }
    if (!QFileInfo(m_config.scriptsSource).isDir()) {
        m_logger.error(QStringLiteral("❌ Scripts not found in bundle"));
        *error = scriptsMissingText;
        return false;
    }
    m_logger.info(QStringLiteral("📋 Copying Scripts from bundle to Caches"));
    // Runs in each set-up that gets this far, including those that reuse the virtual environment,
    // so the scripts are refreshed independently of the packages.
    return syncFolder(m_config.scriptsSource, scriptsFolder(), error);
}

// Reads the list from the source scripts, not from the copy. A missing or unreadable file gives an
// empty list, which the caller treats as nothing to install.
QStringList PythonBridgeService::requiredPackages() const
{
    QFile file(m_config.scriptsSource + QStringLiteral("/requirements.txt"));
    QStringList packages;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return packages;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Keeps what stands before the first "#": "requests>=2.0  # web" becomes "requests>=2.0",
        // and a line that is all comment becomes empty and is skipped below.
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        // Options and paths are not package names; only names with optional versions are used.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('-')) && !line.contains(QLatin1Char('/')))
            packages.append(line);
    }
    return packages;
}

// Returns the packages that failed, in list order. The list is taken by value because the
// coroutine frame needs its own copy across the waits.
QCoro::Task<QStringList> PythonBridgeService::installPackages(QStringList packages)
{
    QPointer<PythonBridgeService> self(this);
    m_logger.info(QStringLiteral("📦 Installing pip in virtual environment"));
    const QStringList pipArguments = {QStringLiteral("-m"), QStringLiteral("ensurepip"), QStringLiteral("--upgrade")};
    const QString pipError = co_await runVenvCommand(pipArguments);
    if (!self)
        co_return packages;
    // Without pip nothing can be installed, so the whole list counts as failed.
    if (!pipError.isEmpty())
        co_return packages;
    m_logger.info(QStringLiteral("✅ Pip installation completed"));
    m_logger.info(QStringLiteral("📦 Installing core packages: %1").arg(packages.join(QStringLiteral(", "))));
    QStringList failed;
    // One pip run per package keeps a failure from stopping the others, and gives each its own
    // timeout. With "a", "b" and "c" where "b" fails, "c" is still tried and the result is "b".
    for (const QString &package : packages) {
        m_logger.info(QStringLiteral("📦 Installing package: %1").arg(package));
        // Nobody can answer a question from pip here, so --no-input keeps it from asking and
        // waiting until the timeout.
        const QStringList installArguments = {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"),
                                              QStringLiteral("--disable-pip-version-check"), QStringLiteral("--no-input"), package};
        const QString error = co_await runVenvCommand(installArguments);
        if (!self)
            co_return packages;
        if (error.isEmpty())
            m_logger.info(QStringLiteral("✅ Successfully installed: %1").arg(package));
        else
            failed.append(package);
    }
    co_return failed;
}

// Runs the interpreter that was found, outside any virtual environment, hence the empty venv
// argument. As with runCommand, an empty result means success.
QCoro::Task<QString> PythonBridgeService::runPythonCommand(QStringList arguments)
{
    log(QStringLiteral("🐍 Running Python command: %1 %2").arg(m_pythonPath, arguments.join(QLatin1Char(' '))),
        QStringLiteral("info"), QStringLiteral("PythonExecution"));
    co_return co_await runCommand(m_pythonPath, arguments, QString(), QStringLiteral("Python command"));
}

QCoro::Task<QString> PythonBridgeService::runVenvCommand(QStringList arguments)
{
    // Both paths are set by runSetup, the virtual one later. Missing either yields an error text
    // instead of an attempt to start an empty program name.
    if (m_pythonPath.isEmpty() || m_venvPythonPath.isEmpty()) {
        const QString error = m_pythonPath.isEmpty() ? QStringLiteral("Python not initialized") : QStringLiteral("Virtual environment path not set");
        log(error, QStringLiteral("error"), QStringLiteral("PythonBridge"));
        co_return error;
    }
    log(QStringLiteral("Running venv command: %1 %2").arg(m_venvPythonPath, arguments.join(QLatin1Char(' '))),
        QStringLiteral("info"), QStringLiteral("PythonBridge"));
    co_return co_await runCommand(m_venvPythonPath, arguments, venvFolder(), QStringLiteral("Command"));
}

// Returns an empty string on success and a short reason otherwise; what the program printed goes
// to the log, not into the result. The parameters are values because they must outlive the
// caller's temporaries while the coroutine waits.
QCoro::Task<QString> PythonBridgeService::runCommand(QString program, QStringList arguments, QString venv, QString label)
{
    QPointer<PythonBridgeService> self(this);
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(m_config.commandTimeout);
    const qint64 timeoutSeconds = m_config.commandTimeout.count();
    // The frame owns the process, so it lives exactly as long as the wait for it.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = ScriptEnvironment::forSetup(venv, m_config.applicationEnvironment);
    process->setProcessEnvironment(environment);
    // Error output joins standard output, so the single readAll below catches both.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProgram(program);
    process->setArguments(arguments);
    log(QStringLiteral("▶️ Starting %1 execution").arg(label.toLower()), QStringLiteral("info"), QStringLiteral("Execution"));
    const bool started = co_await qCoro(*process).start();
    if (!started) {
        // Qt's words stay in the log; the set-up's failure carries the bridge's own.
        if (self)
            m_logger.error(QStringLiteral("❌ Command failed: %1").arg(process->errorString()));
        co_return QStringLiteral("Command could not be started");
    }
    ProcessRegistry::shared().track(process.get());
    const bool finished = co_await qCoro(*process).waitForFinished(timeout);
    // A program past its time limit is killed, then waited for up to 5 seconds, because a QProcess
    // should not be destroyed while its program runs. This second wait blocks the thread.
    if (!finished) {
        process->kill();
        process->waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(process->readAll()).trimmed();
    // The process belongs to the frame and could be read above without the bridge, but logging
    // needs the bridge.
    if (!self)
        co_return QStringLiteral("The automation bridge went away");
    log(QStringLiteral("📤 %1 output: %2").arg(label, output.isEmpty() ? QStringLiteral("(empty)") : output),
        QStringLiteral("info"), QStringLiteral("CommandOutput"));
    // Checked after the output is logged, so whatever a timed-out command printed is still
    // recorded.
    if (!finished) {
        const QString error = QStringLiteral("Command timed out after %1 seconds").arg(timeoutSeconds);
        m_logger.error(QStringLiteral("❌ Command failed: %1").arg(error));
        co_return error;
    }
    const int status = process->exitCode();
    log(QStringLiteral("✅ Command execution completed with status: %1").arg(status), QStringLiteral("info"), QStringLiteral("Execution"));
    // Both tests are needed: the exit code means nothing after a crash, so a zero there must not
    // pass for success.
    if (process->exitStatus() == QProcess::NormalExit && status == 0)
        co_return QString();
    const QString error = QStringLiteral("Command failed with status %1").arg(status);
    m_logger.error(QStringLiteral("❌ Command failed: %1").arg(error));
    co_return error;
}

// The common end of a set-up for success and failure alike. The failure prompt is shown before the
// notification is posted.
void PythonBridgeService::finishSetup(bool succeeded, const QString &error)
{
    // Cleared first, so that a new set-up can be requested by whoever reacts to the prompt or the
    // notification.
    setSettingUp(false);
    if (!succeeded) {
        m_logger.error(QStringLiteral("❌ Failed to setup Python environment: %1").arg(error));
        handleSetupError(error);
        m_logger.error(QStringLiteral("📣 Posting environment setup failed notification"));
    } else {
        m_logger.info(QStringLiteral("📣 Posting environment setup complete notification"));
    }
    // Posted on failure too, despite the name; receivers have to look at "success".
    NotificationCenter::shared().post(PythonEnvironmentSetupComplete,
                                      {{QStringLiteral("success"), succeeded},
                                       {QStringLiteral("error"), error},
                                       {QStringLiteral("failedPackages"), m_failedPackages}});
}

void PythonBridgeService::handleSetupError(const QString &description)
{
    m_logger.error(QStringLiteral("❌ Handling setup error: %1").arg(description));
    // Both words are required: the missing-scripts text contains "not found" but not "Python", so
    // it is not taken for a missing interpreter.
    const bool pythonMissing = description.contains(QStringLiteral("Python")) && description.contains(QStringLiteral("not found"));
    // The prompt's answer decides whether the download page opens.
    if (m_prompts->showSetupError(FailureWords::say({.failed = QStringLiteral("Failed to set up the required environment")}, setupFailure(description)),
                                  pythonMissing))
        openInstallerPage();
}

void PythonBridgeService::openInstallerPage()
{
    const QUrl url(pythonInstallerUrl());
    // Only web addresses go to the prompts for opening. An empty address has no scheme and is
    // turned away as well.
    if (url.scheme() != u"https" && url.scheme() != u"http") {
        m_logger.error(QStringLiteral("The Python installer address is not a web address"));
        return;
    }
    m_logger.info(QStringLiteral("🌐 Opening Python download page: %1").arg(url.toString()));
    m_prompts->openUrl(url);
}

// Calls completion exactly once, before returning, so the caller must be ready for it to run
// inside this call. An empty std::function would throw.
void PythonBridgeService::setupBrowserAutomation(const std::function<void(bool)> &completion)
{
    if (!m_environmentSetupDone) {
        m_logger.error(QStringLiteral("Core environment must be set up before browser automation"));
        completion(false);
        return;
    }
    if (m_browserAutomationSetup) {
        m_logger.info(QStringLiteral("Browser automation already set up, skipping"));
        completion(true);
        return;
    }
    m_logger.info(QStringLiteral("Starting browser automation setup..."));
    // Set before completion runs, so a repeated request from inside it takes the early exit above.
    setBrowserAutomationSetup(true);
    m_logger.info(QStringLiteral("Browser automation setup completed successfully"));
    completion(true);
}
