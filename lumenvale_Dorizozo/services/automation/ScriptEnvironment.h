// The environments of the automation child processes: a minimal base taken from the
// application (paths, home, language, display) with the run's own variables on top, so that
// nothing else of the application's environment reaches a script. Never logged.
#pragma once

#include "services/automation/AutomationCredentials.h"

#include <QProcessEnvironment>
#include <QString>

class ScriptEnvironment
{
public:
    // Which session variables a run passes on.
    enum class Session {
        None,      // backend address and key only
        AuthToken, // SUPABASE_AUTH_TOKEN
        Agent,     // SUPABASE_ACCESS_TOKEN and SUPABASE_REFRESH_TOKEN
    };

    static QProcessEnvironment base(const QProcessEnvironment &application = QProcessEnvironment::systemEnvironment());

    // base + the virtual environment's paths + PYTHONPATH + the credentials' settings and session.
    static QProcessEnvironment forScript(const QString &scriptsFolder, const QString &venvFolder,
                                         const AutomationCredentials &credentials, Session session,
                                         const QString &userId,
                                         const QProcessEnvironment &application = QProcessEnvironment::systemEnvironment());

    // For the set-up's interpreter commands: base + the package tool's own settings (proxies,
    // PIP_* variables) + the virtual environment's paths when given.
    static QProcessEnvironment forSetup(const QString &venvFolder,
                                        const QProcessEnvironment &application = QProcessEnvironment::systemEnvironment());

    static QString systemPath();
};
