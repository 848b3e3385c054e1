/*
 * Shows the bridge's questions as modal message boxes and opens links on the desktop. The
 * questions share one helper that builds the box, waits for the answer and reports whether the
 * first button was chosen. The methods only ask; acting on the answer, such as opening a download
 * page, is left to the caller.
 */
#include "services/automation/AutomationPrompts.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Starts with a blank line because it is appended straight to the end of another text.
QString installHint()
{
    return QStringLiteral("\n\nOn Debian or Ubuntu, install it in a terminal with:\n%1").arg(AutomationPrompts::InstallCommand);
}

// Runs a modal box and tells whether its first button was chosen.
bool firstButtonChosen(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &first,
                       const QString &second)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setText(title);
    box.setInformativeText(text);
    QPushButton *firstButton = box.addButton(first, QMessageBox::AcceptRole);
    // An empty second label gives a box with a single button.
    if (!second.isEmpty())
        box.addButton(second, QMessageBox::RejectRole);
    // Pressing Enter gives the first answer, the one reported as true.
    box.setDefaultButton(firstButton);
    // Runs a nested event loop, so other events of the application are still handled while the
    // caller waits here.
    box.exec();
    // Compares the button itself, not the result of exec. With two buttons, Escape counts as the
    // reject button and gives false.
    return box.clickedButton() == firstButton;
}

} // namespace

bool MessageBoxPrompts::offerPythonInstallation()
{
    return firstButtonChosen(QMessageBox::Warning, QStringLiteral("Python Not Found"),
                             QStringLiteral("Python 3.11 is required but not found. Would you like to install it?\n\n"
                                            "Click Install to open the Python download page.")
                                 + installHint(),
                             QStringLiteral("Install"), QStringLiteral("Cancel"));
}

bool MessageBoxPrompts::askToCheckPythonAgain()
{
    return firstButtonChosen(QMessageBox::Information, QStringLiteral("Python Installation"),
                             QStringLiteral("Please click 'Check Again' after you have completed the Python installation.\n\n"
                                            "If you haven't installed Python yet, click 'Cancel'.")
                                 + installHint(),
                             QStringLiteral("Check Again"), QStringLiteral("Cancel"));
}

// True asks the caller to go on to the download. When Python is present there is nothing to
// download, so the box only informs, its answer is dropped and the result is false.
bool MessageBoxPrompts::showSetupError(const QString &sentence, bool pythonMissing)
{
    if (pythonMissing) {
        return firstButtonChosen(QMessageBox::Warning, QStringLiteral("Python Setup Error"),
                                 QStringLiteral("Python 3.11 is required but not found or could not be installed.\n\n") + sentence + installHint(),
                                 QStringLiteral("Download Python"), QStringLiteral("OK"));
    }
    firstButtonChosen(QMessageBox::Critical, QStringLiteral("Python Setup Error"), sentence, QStringLiteral("OK"), QString());
    return false;
}

bool MessageBoxPrompts::offerPackageRetry(const QString &description)
{
    return firstButtonChosen(QMessageBox::Warning, QStringLiteral("Python Packages Not Installed"), description, QStringLiteral("Try Again"),
                             QStringLiteral("OK"));
}

// There is no second button, and Qt takes a lone button as the escape button too, so closing the
// box also gives true.
bool MessageBoxPrompts::confirmBrowserClosed()
{
    return firstButtonChosen(QMessageBox::Warning, QStringLiteral("Please Close Chrome"),
                             QStringLiteral("To proceed with the automation:\n\n1. Close all Chrome windows\n2. Wait a few seconds\n"
                                            "3. Click OK to continue\n\nThis is required for browser automation to work properly."),
                             QStringLiteral("OK"), QString());
}

void MessageBoxPrompts::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
