// Entry point of the Dorizozo desktop application.
#include "app/AppDelegate.h"
#include "app/LightAppearance.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/lumenvale_DorizozoApp.h"
#include "platform/AppSettings.h"
#include "platform/ConsoleOutput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QUrl>

#include <cstring>
#include <iostream>
#include <memory>

namespace {

// Command-line queries answer without a display, so they get a console application only.
bool isConsoleQuery(int argc, char *argv[])
{
    // Starts at 1 because argv[0] is the program itself. The match is on the whole argument, so
    // "--settings" counts and "--settings=x" does not.
    for (int i = 1; i < argc; ++i) {
        for (const char *flag : {"--version", "-v", "--help", "-h", "--settings"}) {
            if (std::strcmp(argv[i], flag) == 0)
                return true;
        }
    }
    return false;
}

std::unique_ptr<QCoreApplication> createApplication(int &argc, char *argv[])
{
    // Decided from the raw arguments because the parser needs an application object before it can
    // run, and constructing a QApplication already needs a display. argc comes in by reference
    // since Qt keeps that reference, so the variable must live as long as the application.
    if (isConsoleQuery(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

// The arguments that are links, kept as given: parsing would decode some escapes in them.
QStringList urlArguments(const QStringList &arguments)
{
    QStringList urls;
    for (const QString &argument : arguments) {
        // A relative URL is valid too, so the scheme is what tells a link from a plain word:
        // "notes.csv" parses but has no scheme, and is reported and dropped.
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls << argument;
        else
            std::cerr << "Ignoring argument that is not a URL" << std::endl;
    }
    return urls;
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared first so that it is destroyed last: the window and the other objects below need a
    // living application until they are gone.
    std::unique_ptr<QCoreApplication> app = createApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("lumenvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Dorizozo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DORIZOZO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dorizozo helps a founder raise money."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("Print the settings in force (secrets masked) and exit."));
    parser.addOption(settingsOption);
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Print console lines, AI prompts and answers included, to standard output."));
    parser.addOption(verboseOption);
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("Links to open, such as a password-recovery link."), QStringLiteral("[url...]"));
    // process() prints the answer to --help and --version, or the error for an unknown option, and
    // ends the process itself; nothing below runs in those cases.
    parser.process(*app);

    if (parser.isSet(verboseOption))
        ConsoleOutput::setVerbose(true);

    // Answered before the single-instance check, so the settings can be printed while another copy
    // is running, and nothing is handed to that copy.
    if (parser.isSet(settingsOption)) {
        std::cout << AppSettings::shared().printable().toStdString() << std::endl;
        return 0;
    }

    const QStringList urls = urlArguments(parser.positionalArguments());
    SingleInstance instance;
    // A second launch passes its links on, an empty list included, and ends with 0. Only when the
    // hand-over fails does it carry on as a full application of its own.
    if (!instance.becomePrimary()) {
        if (instance.handOver(urls))
            return 0;
        std::cerr << "Dorizozo is already running but did not answer; starting anyway" << std::endl;
    }

    LightAppearance::apply();
    lumenvale_DorizozoApp dorizozo;
    QObject::connect(&instance, &SingleInstance::urlReceived, &dorizozo, [&dorizozo](const QString &url) {
        dorizozo.handleOpenedUrl(url);
    });
    QObject::connect(&instance, &SingleInstance::activationRequested, &dorizozo, [&dorizozo] {
        dorizozo.window()->raise();
        dorizozo.window()->activateWindow();
    });
    // exit() rather than quit(): quit() first asks every window to close, and the window's
    // close request is what starts this shutdown in the first place.
    QObject::connect(dorizozo.delegate(), &AppDelegate::terminationReplied, app.get(), [] { QCoreApplication::exit(0); });
    dorizozo.start();
    // Links from the command line wait until start() has built the window, and are then opened in
    // the order given, before the event loop runs.
    for (const QString &url : urls)
        dorizozo.handleOpenedUrl(url);
    return app->exec();
}
