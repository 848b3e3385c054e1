#include "services/session/SessionServices.h"

#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/matching/LLMMatchingService.h"
#include "services/profile/ProfileDocument.h"
#include "services/runs/RunCenter.h"

namespace {

SessionServices &installed()
{
    static SessionServices services;
    return services;
}

} // namespace

PythonBridgeService &SessionServices::currentBridge()
{
    return installed().bridge ? *installed().bridge : PythonBridgeService::shared();
}

LLMMatchingService &SessionServices::currentMatching()
{
    return installed().matching ? *installed().matching : LLMMatchingService::shared();
}

AuthService &SessionServices::currentSession()
{
    return installed().session ? *installed().session : AuthService::shared();
}

RunCenter &SessionServices::currentRuns()
{
    return installed().runs ? *installed().runs : RunCenter::shared();
}

ProfileDocument &SessionServices::currentProfileDocument()
{
    return installed().profile ? *installed().profile : ProfileDocument::shared();
}

SessionServicesScope::SessionServicesScope(const SessionServices &services)
    : m_previous(installed())
{
    installed() = services;
}

SessionServicesScope::~SessionServicesScope()
{
    installed() = m_previous;
}
