/*
 * Pins down which variables reach a child process: scripts and set-up commands get a chosen part
 * of the application's environment, not all of it. The application environment is built by hand
 * from variables that are to pass and ones that are not, so the results do not depend on the
 * machine. Script runs get the variables of their session kind on top, while set-up commands keep
 * the package tool's index and proxy settings.
 */
#include "services/automation/ScriptEnvironment.h"

#include <gtest/gtest.h>

namespace {

QProcessEnvironment applicationEnvironment()
{
    // Starts out empty; it does not pick up the variables of the test process.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/founder"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_GB.UTF-8"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    // None of these four belongs to the base. The last two come back for set-up commands only
    // where forSetup is asked.
    environment.insert(QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-from-the-shell"));
    environment.insert(QStringLiteral("AWS_SECRET_ACCESS_KEY"), QStringLiteral("unrelated"));
    environment.insert(QStringLiteral("PIP_INDEX_URL"), QStringLiteral("http://127.0.0.1:1/simple"));
    environment.insert(QStringLiteral("https_proxy"), QStringLiteral("http://proxy.example:3128"));
    return environment;
}

AutomationCredentials credentials()
{
    AutomationCredentials given;
    given.backendUrl = QStringLiteral("http://127.0.0.1:54321");
    given.anonKey = QStringLiteral("anon");
    given.accessToken = QStringLiteral("access");
    given.refreshToken = QStringLiteral("refresh");
    given.userId = QStringLiteral("0B5E3C7A-1D2F-4A6B-8C9D-0E1F2A3B4C5D");
    return given;
}

} // namespace

TEST(ScriptEnvironment, TheBaseCarriesOnlyPathsHomeLanguageAndDisplay)
{
    const QProcessEnvironment base = ScriptEnvironment::base(applicationEnvironment());
    // Comparing the complete sorted key list also catches a variable that slipped in, which single
    // lookups would miss.
    QStringList keys = base.keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"DISPLAY", "HOME", "LANG", "PATH"}));
    // With no PATH to copy, the base falls back to the fixed system path, so a child still finds
    // its programs.
    EXPECT_EQ(ScriptEnvironment::base(QProcessEnvironment()).value(QStringLiteral("PATH")), ScriptEnvironment::systemPath());
}

TEST(ScriptEnvironment, EachRunGetsItsOwnSessionVariables)
{
    // The virtual environment's bin folder goes ahead of the application's own PATH, so its
    // programs are found before the system's.
    const auto research = ScriptEnvironment::forScript(QStringLiteral("/agent/Scripts"), QStringLiteral("/agent/venv"), credentials(),
                                                       ScriptEnvironment::Session::AuthToken, credentials().userId, applicationEnvironment());
    EXPECT_EQ(research.value(QStringLiteral("SUPABASE_AUTH_TOKEN")), QStringLiteral("access"));
    EXPECT_FALSE(research.contains(QStringLiteral("SUPABASE_REFRESH_TOKEN")));
    EXPECT_EQ(research.value(QStringLiteral("PATH")), QStringLiteral("/agent/venv/bin:/usr/bin:/bin"));
    EXPECT_EQ(research.value(QStringLiteral("VIRTUAL_ENV")), QStringLiteral("/agent/venv"));
    EXPECT_EQ(research.value(QStringLiteral("PYTHONPATH")), QStringLiteral("/agent/Scripts"));
    EXPECT_FALSE(research.contains(QStringLiteral("OPENAI_API_KEY"))) << "only the configured key is passed on";
    EXPECT_FALSE(research.contains(QStringLiteral("AWS_SECRET_ACCESS_KEY")));

    // The same credentials under the Agent session: the access token moves to another variable
    // name and the refresh token joins it. The user id differs from the one in the credentials to
    // show that the argument is what counts.
    const auto agent = ScriptEnvironment::forScript(QStringLiteral("/agent/Scripts"), QStringLiteral("/agent/venv"), credentials(),
                                                    ScriptEnvironment::Session::Agent, QStringLiteral("given-user"), applicationEnvironment());
    EXPECT_EQ(agent.value(QStringLiteral("SUPABASE_ACCESS_TOKEN")), QStringLiteral("access"));
    EXPECT_EQ(agent.value(QStringLiteral("SUPABASE_REFRESH_TOKEN")), QStringLiteral("refresh"));
    EXPECT_EQ(agent.value(QStringLiteral("USER_ID")), QStringLiteral("given-user"));
    EXPECT_FALSE(agent.contains(QStringLiteral("SUPABASE_AUTH_TOKEN")));

    // Without a session neither a token nor a user id is set, yet the backend's address is still
    // passed on.
    const auto login = ScriptEnvironment::forScript(QStringLiteral("/app/Scripts"), QString(), credentials(),
                                                    ScriptEnvironment::Session::None, QString(), applicationEnvironment());
    EXPECT_FALSE(login.contains(QStringLiteral("SUPABASE_AUTH_TOKEN")));
    EXPECT_FALSE(login.contains(QStringLiteral("USER_ID")));
    EXPECT_EQ(login.value(QStringLiteral("SUPABASE_URL")), QStringLiteral("http://127.0.0.1:54321"));
}

TEST(ScriptEnvironment, SetUpCommandsKeepThePackageToolSettings)
{
    const auto setup = ScriptEnvironment::forSetup(QStringLiteral("/agent/venv"), applicationEnvironment());
    EXPECT_EQ(setup.value(QStringLiteral("PIP_INDEX_URL")), QStringLiteral("http://127.0.0.1:1/simple"));
    EXPECT_EQ(setup.value(QStringLiteral("https_proxy")), QStringLiteral("http://proxy.example:3128"));
    EXPECT_FALSE(setup.contains(QStringLiteral("OPENAI_API_KEY")));
}
