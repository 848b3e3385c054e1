/*
 * Builds a private copy of the scripts, has the bridge set up its Python environment there, and
 * then installs that bridge in the session. The constructor blocks until set-up has ended. After
 * that, useSourceFor switches the people the research can find by regenerating a source folder and
 * naming it in an environment variable, which is process-wide, so one instance at a time should be
 * in use.
 */
#include "ResearchScripts.h"

#include "DecliningPrompts.h"
#include "TaskCompletion.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Prefers Python 3.11 and falls back to whichever python3 is on the path; empty when neither is
// found.
QString python()
{
    const QString exact = QStandardPaths::findExecutable(QStringLiteral("python3.11"));
    return exact.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : exact;
}

// The application's scripts without requirements.txt: the standard library is all they need.
void copyScripts(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString relative = QDir(from).relativeFilePath(file);
        if (relative == u"requirements.txt" || relative.contains(QLatin1String("__pycache__")))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        // QFile::copy creates no folders and refuses to overwrite, so the parent is made first and
        // the destination must start out empty.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            qFatal("could not copy %s", qPrintable(relative));
    }
}

void setSource(const QString &folder)
{
    if (folder.isEmpty())
        qunsetenv(AppSettings::LinkedInSource.toUtf8().constData());
    else
        qputenv(AppSettings::LinkedInSource.toUtf8().constData(), folder.toUtf8());
    // The settings are reloaded after each change of the variable, so both branches take effect at
    // once.
    AppSettings::shared().reload();
}

} // namespace

ResearchScripts::ResearchScripts()
{
    PythonBridgeService::Config config = PythonBridgeService::defaultConfig();
    config.scriptsSource = m_folder.filePath(QStringLiteral("Scripts"));
    copyScripts(PythonBridgeService::defaultScriptsSource(), config.scriptsSource);
    config.agentFolder = m_folder.filePath(QStringLiteral("agent"));
    config.pythonCandidates = {python()};
    m_bridge = std::make_unique<PythonBridgeService>(config);
    m_bridge->setPrompts(std::make_shared<DecliningPrompts>());
    bool ended = false;
    QObject receiver;
    // Registered before set-up starts, so a completion announced straight away is not missed. The
    // callback writes to a local flag, which is why the receiver is a local too.
    NotificationCenter::shared().observe(PythonBridgeService::PythonEnvironmentSetupComplete, &receiver,
                                         [&ended](const QVariantMap &) { ended = true; });
    m_bridge->setupPythonEnvironment();
    // The notice merely ends the wait; environmentSetupDone tells whether the set-up succeeded.
    if (!waitFor([&ended] { return ended; }, TaskCompletion::patience) || !m_bridge->environmentSetupDone())
        qFatal("the research scripts' environment could not be set up");
    // Holds a plain pointer to the bridge. The scope is declared after the bridge in the class, so
    // it is destroyed first.
    m_scope = std::make_unique<SessionServicesScope>(SessionServices{.bridge = m_bridge.get()});
    setSource({});
}

ResearchScripts::~ResearchScripts()
{
    // Runs before the members are destroyed, so the settings no longer name the source folder when
    // it is deleted.
    setSource({});
}

void ResearchScripts::useSourceFor(const QStringList &links)
{
    if (links.isEmpty()) {
        setSource({});
        return;
    }
    QJsonArray investors;
    for (qsizetype index = 0; index < links.size(); ++index)
        investors.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Queued Investor %1").arg(index)},
                                     {QStringLiteral("linkedin"), links.at(index)},
                                     {QStringLiteral("company_name"), QStringLiteral("Fund %1").arg(index)}});
    const QString list = m_folder.filePath(QStringLiteral("investors.json"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(investors).toJson()) < 0)
        qFatal("could not write the source's investor list");
    // Flushes the list to disk before the generator, a separate process, reads it.
    file.close();
    const QString source = m_folder.filePath(QStringLiteral("linkedin"));
    // Clears the people of an earlier call, who would otherwise still be found.
    QDir(source).removeRecursively();
    QProcess generator;
    generator.start(python(), {PythonBridgeService::defaultScriptsSource() + QStringLiteral("/generate_demo_source.py"), QStringLiteral("--investors"),
                               list, QStringLiteral("--out"), source});
    if (!generator.waitForFinished(60000) || generator.exitCode() != 0)
        qFatal("the LinkedIn source folder could not be written: %s", generator.readAllStandardError().constData());
    setSource(source);
}
