#include "services/automation/AutomationCredentials.h"

#include "platform/AppSettings.h"

AutomationCredentials AutomationCredentials::fromSettings()
{
    const AppSettings &settings = AppSettings::shared();
    AutomationCredentials credentials;
    credentials.backendUrl = settings.backendUrl();
    credentials.anonKey = settings.value(AppSettings::BackendAnonKey);
    credentials.openAiApiKey = settings.value(AppSettings::OpenAiApiKey);
    credentials.openAiBaseUrl = settings.openAiBaseUrl();
    credentials.linkedInSource = settings.value(AppSettings::LinkedInSource);
    credentials.sessionError = QStringLiteral("Nobody is signed in");
    return credentials;
}

QCoro::Task<AutomationCredentials> fetchCredentials(AutomationCredentialsProvider provider)
{
    co_return co_await provider();
}
