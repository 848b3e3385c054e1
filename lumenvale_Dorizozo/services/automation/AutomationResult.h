// The outcome of starting an automation run: success with a start text and the running
// process, or failure with an error and no process.
#pragma once

#include <QProcess>
#include <QString>

#include <functional>

struct AutomationError
{
    QString domain; // empty, or "PythonBridgeService" for some inbox failures
    int code = -1;  // -1 for missing parts, set-up and encoding failures; 401 without a session
    QString description;
};

struct AutomationResult
{
    bool succeeded = false;
    QString message;       // the start text on success
    AutomationError error; // on failure

    static AutomationResult success(const QString &message) { return {true, message, {}}; }
    static AutomationResult failure(const QString &description, int code = -1, const QString &domain = {})
    {
        return {false, {}, AutomationError{domain, code, description}};
    }
    static AutomationResult failure(AutomationError error) { return {false, {}, std::move(error)}; }
};

// Called once per launch attempt. The process is the caller's to watch (QProcess::finished)
// and is deleted after it has ended; keep it in a QPointer.
using AutomationCompletion = std::function<void(const AutomationResult &result, QProcess *process)>;
