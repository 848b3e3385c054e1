#include "services/session/SessionServices.h"

#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/matching/LLMMatchingService.h"
#include "services/profile/ProfileDocument.h"
#include "services/runs/RunCenter.h"
#include "services/session/UnsavedWork.h"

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
    return AuthService::shared();
}

RunCenter &SessionServices::currentRuns()
{
    return RunCenter::shared();
}

ProfileDocument &SessionServices::currentProfileDocument()
{
    return installed().profile ? *installed().profile : ProfileDocument::shared();
}

UnsavedWork &SessionServices::currentUnsavedWork()
{
    return installed().unsaved ? *installed().unsaved : UnsavedWork::shared();
}

SessionServicesScope::SessionServicesScope(const SessionServices &services)
    : m_previous(installed())
{
    install(services);
}

SessionServicesScope::~SessionServicesScope()
{
    install(m_previous);
}

void SessionServicesScope::install(const SessionServices &services)
{
    installed() = services;
}
