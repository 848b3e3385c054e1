/*
 * Builds the child processes' environments from an allow-list rather than by copying the
 * application's and removing entries, so a variable not named here does not get through. Both
 * builders start from base, which copies the listed variables and fills in PATH, HOME and LANG,
 * and then put the virtual environment's folder in front of that PATH. A script run adds
 * interpreter switches, credentials and session tokens on top; a set-up run adds the package
 * tool's settings and no credentials. No state is kept between calls, so each result depends on
 * its arguments, the home folder and the delay factor.
 */
#include "services/automation/ScriptEnvironment.h"

#include "platform/DelayScale.h"

#include <QDir>

namespace {

const QStringList &baseVariables()
{
    static const QStringList names = {
        QStringLiteral("PATH"),          QStringLiteral("HOME"),          QStringLiteral("LANG"),
        QStringLiteral("LC_ALL"),        QStringLiteral("LC_CTYPE"),      QStringLiteral("TMPDIR"),
        QStringLiteral("DISPLAY"),       QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("XAUTHORITY"),
        QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
    };
    return names;
}

bool isPackageToolVariable(const QString &name)
{
    static const QStringList proxies = {
        QStringLiteral("http_proxy"), QStringLiteral("https_proxy"), QStringLiteral("no_proxy"),
        QStringLiteral("HTTP_PROXY"), QStringLiteral("HTTPS_PROXY"), QStringLiteral("NO_PROXY"),
    };
    // The comparison is case-sensitive, which is why the proxy names are listed in both spellings:
    // programs differ in which one they read.
    return name.startsWith(QStringLiteral("PIP_")) || proxies.contains(name);
}

// An empty value leaves the variable absent instead of set to an empty string, so a script can
// tell a missing setting by the variable not being there.
void putIfSet(QProcessEnvironment &environment, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        environment.insert(name, value);
}

void addVirtualEnvironment(QProcessEnvironment &environment, const QString &venvFolder)
{
    if (venvFolder.isEmpty())
        return;
    environment.insert(QStringLiteral("VIRTUAL_ENV"), venvFolder);
    // Reads PATH back from the environment being built, so base must have filled it first. With a
    // venvFolder of /x/venv and a PATH of /usr/bin:/bin the result is /x/venv/bin:/usr/bin:/bin,
    // and python is found in the virtual environment before the system's.
    environment.insert(QStringLiteral("PATH"), venvFolder + QStringLiteral("/bin:") + environment.value(QStringLiteral("PATH")));
}

} // namespace

QString ScriptEnvironment::systemPath()
{
    return QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
}

QProcessEnvironment ScriptEnvironment::base(const QProcessEnvironment &application)
{
    QProcessEnvironment environment;
    for (const QString &name : baseVariables())
        if (application.contains(name))
            environment.insert(name, application.value(name));
    // PATH is replaced when it is missing and also when it is set but empty, while HOME and LANG
    // below are filled in only when missing.
    if (environment.value(QStringLiteral("PATH")).isEmpty())
        environment.insert(QStringLiteral("PATH"), systemPath());
    if (!environment.contains(QStringLiteral("HOME")))
        environment.insert(QStringLiteral("HOME"), QDir::homePath());
    if (!environment.contains(QStringLiteral("LANG")))
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

QProcessEnvironment ScriptEnvironment::forScript(const QString &scriptsFolder, const QString &venvFolder,
                                                 const AutomationCredentials &credentials, Session session,
                                                 const QString &userId, const QProcessEnvironment &application)
{
    QProcessEnvironment environment = base(application);
    addVirtualEnvironment(environment, venvFolder);
    // Without this Python buffers output that goes to a pipe, and lines would arrive late or in
    // blocks.
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    environment.insert(QStringLiteral("PYTHONFAULTHANDLER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    putIfSet(environment, QStringLiteral("PYTHONPATH"), scriptsFolder);
    putIfSet(environment, QStringLiteral("SUPABASE_URL"), credentials.backendUrl);
    putIfSet(environment, QStringLiteral("SUPABASE_KEY"), credentials.anonKey);
    putIfSet(environment, QStringLiteral("OPENAI_API_KEY"), credentials.openAiApiKey);
    putIfSet(environment, QStringLiteral("OPENAI_BASE_URL"), credentials.openAiBaseUrl);
    putIfSet(environment, QStringLiteral("DORIZOZO_LINKEDIN_SOURCE"), credentials.linkedInSource);
    putIfSet(environment, QStringLiteral("USER_ID"), userId);
    // Session::None matches neither branch, so no token is passed on, although the backend
    // address, key and user id above still are.
    if (session == Session::AuthToken) {
        putIfSet(environment, QStringLiteral("SUPABASE_AUTH_TOKEN"), credentials.accessToken);
    } else if (session == Session::Agent) {
        putIfSet(environment, QStringLiteral("SUPABASE_ACCESS_TOKEN"), credentials.accessToken);
        putIfSet(environment, QStringLiteral("SUPABASE_REFRESH_TOKEN"), credentials.refreshToken);
    }
    // At a factor of exactly 1.0 the variable stays absent; a factor of 0.5 is passed as the text
    // 0.5.
    if (DelayScale::factor() != 1.0)
        environment.insert(QStringLiteral("DORIZOZO_DELAY_SCALE"), QString::number(DelayScale::factor()));
    return environment;
}

QProcessEnvironment ScriptEnvironment::forSetup(const QString &venvFolder, const QProcessEnvironment &application)
{
    QProcessEnvironment environment = base(application);
    for (const QString &name : application.keys())
        if (isPackageToolVariable(name))
            environment.insert(name, application.value(name));
    addVirtualEnvironment(environment, venvFolder);
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    return environment;
}
