// Entry point of the Dorizozo desktop application.
#include "app/MainWindow.h"
#include "platform/AppSettings.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>
#include <iostream>
#include <memory>

namespace {

// Command-line queries answer without a display, so they get a console application only.
bool isConsoleQuery(int argc, char *argv[])
{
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
    if (isConsoleQuery(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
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
    parser.process(*app);

    if (parser.isSet(settingsOption)) {
        std::cout << AppSettings::shared().printable().toStdString() << std::endl;
        return 0;
    }

    MainWindow window;
    window.show();
    return app->exec();
}
