// The automation bridge's questions answered as a founder offline would: no Python installed,
// no package retried, the browser closed.
#pragma once

#include "services/automation/AutomationPrompts.h"

class DecliningPrompts : public AutomationPrompts
{
public:
    bool offerPythonInstallation() override { return false; }
    bool askToCheckPythonAgain() override { return false; }
    bool showSetupError(const QString &, bool) override { return false; }
    bool offerPackageRetry(const QString &) override { return false; }
    bool confirmBrowserClosed() override { return true; }
    void openUrl(const QUrl &) override {}
};
