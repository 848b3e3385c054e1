// The session's research runs through the application's own Python scripts: a copy of the
// Scripts folder (without its package list, so set-up stays offline) in a virtual environment of
// the program's throw-away folder, with the LinkedIn source folder a benchmark names. A script
// run this way prints the real progress lines and exits as it does for a founder.
#pragma once

#include "services/automation/PythonBridgeService.h"
#include "services/session/SessionServices.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ResearchScripts
{
public:
    // Sets the environment up (a fatal error when it cannot be) and installs the bridge in the
    // session's services for its lifetime.
    ResearchScripts();
    ~ResearchScripts();

    // The research finds these people in its LinkedIn source folder and no one else; with none
    // named, no source folder is configured and every profile of a batch fails at once.
    void useSourceFor(const QStringList &links);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<PythonBridgeService> m_bridge;
    std::unique_ptr<SessionServicesScope> m_scope;
};
