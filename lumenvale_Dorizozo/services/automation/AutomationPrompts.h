// The questions the automation bridge asks the user (Python missing, set-up failed, close the
// browser) and the browser it opens; the bridge takes them through this interface so that
// tests can answer them.
#pragma once

#include <QString>
#include <QUrl>

class AutomationPrompts
{
public:
    static inline const QString InstallCommand = QStringLiteral("sudo apt-get install python3.11 python3.11-venv");

    virtual ~AutomationPrompts() = default;

    // "Python Not Found": true when the user chose "Install".
    virtual bool offerPythonInstallation() = 0;
    // "Python Installation": true when the user chose "Check Again".
    virtual bool askToCheckPythonAgain() = 0;
    // "Python Setup Error" with the set-up failure's sentence ("Failed to set up the required
    // environment: ..."): true when the user chose "Download Python" (offered only when Python
    // is missing).
    virtual bool showSetupError(const QString &sentence, bool pythonMissing) = 0;
    // "Python Packages Not Installed", with the packages that failed and what still works:
    // true when the user chose "Try Again".
    virtual bool offerPackageRetry(const QString &description) = 0;
    // "Please Close Chrome": true when the user confirmed with "OK".
    virtual bool confirmBrowserClosed() = 0;
    virtual void openUrl(const QUrl &url) = 0;
};

// The real dialogs: modal message boxes on the main thread, links in the user's browser.
class MessageBoxPrompts : public AutomationPrompts
{
public:
    bool offerPythonInstallation() override;
    bool askToCheckPythonAgain() override;
    bool showSetupError(const QString &sentence, bool pythonMissing) override;
    bool offerPackageRetry(const QString &description) override;
    bool confirmBrowserClosed() override;
    void openUrl(const QUrl &url) override;
};
