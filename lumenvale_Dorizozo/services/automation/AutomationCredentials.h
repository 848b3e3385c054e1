// What the automation scripts are given to reach the backend and the AI service for the
// signed-in user. The account service provides it; its secrets go into a child's environment
// and nowhere else.
#pragma once

#include "platform/backend/BackendAccount.h"
#include "services/automation/AutomationResult.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

struct AutomationCredentials
{
    QString backendUrl;   // SUPABASE_URL
    QString anonKey;      // SUPABASE_KEY
    QString accessToken;  // empty when there is no usable session
    QString refreshToken;
    QString userId;       // upper-case hyphenated UUID text; empty when nobody is signed in
    QString openAiApiKey;
    QString openAiBaseUrl;
    QString linkedInSource;
    AutomationError sessionError; // why there is no session; its description is for the log
    BackendAccount account; // the session's account, which the script given these holds while it runs

    bool hasSession() const { return !accessToken.isEmpty(); }

    // The settings part (backend, AI service, LinkedIn source) without a session.
    static AutomationCredentials fromSettings();
    // The account session's: its backend address and key, the client's current session (renewed
    // first when its access token has expired or is about to) and the signed-in user.
    static QCoro::Task<AutomationCredentials> fromAuthService();
};

// Fetches the current credentials, renewing an expired session first.
using AutomationCredentialsProvider = std::function<QCoro::Task<AutomationCredentials>()>;

// Runs a provider on a copy of it, so that the provider's own state outlives the wait even when
// the object that keeps the provider goes away meanwhile.
QCoro::Task<AutomationCredentials> fetchCredentials(AutomationCredentialsProvider provider);
