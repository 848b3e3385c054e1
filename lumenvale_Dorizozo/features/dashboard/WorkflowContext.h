// What the fund-raising workflow needs of the rest of the application: the backend client and
// the signed-in user, a way to start research runs (each on a list of its own), the profile refresh, the
// start and stop of the outreach automation and the stop of matching. Tests build one over the
// embedded backend.
#pragma once

#include "platform/backend/BackendClient.h"
#include "services/automation/AutomationResult.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QObject;
class WorkflowResearchRun;

struct WorkflowContext
{
    QPointer<BackendClient> client;
    std::function<std::optional<QUuid>()> currentUserId;
    // A fresh research run owned by parent.
    std::function<WorkflowResearchRun *(QObject *parent)> makeResearchRun;
    // The workflow's research run still in progress, taken up by a run owned by parent; none
    // when none runs.
    std::function<WorkflowResearchRun *(QObject *parent)> attachResearchRun;
    // Reloads the founder's published profile row.
    std::function<QCoro::Task<>()> refreshProfile;
    // Sends connection requests to these profile links; the completion reports the start.
    std::function<void(const QStringList &links, AutomationCompletion completion)> runConnectionRequests;
    std::function<void()> stopConnectionRequests;
    std::function<void()> cancelMatching;

    // The session services the shell installed: the account session, the bridge, the run centre
    // and the matching engine.
    static WorkflowContext fromAuthService();
};
