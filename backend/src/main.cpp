// dorizozo-backend: runs the embedded backend alone, imports investors from CSV, and writes the
// invented demo directory (and, on request, a matching LinkedIn source folder).
#include "BackendContext.h"
#include "DemoInvestorGenerator.h"
#include "EmbeddedBackend.h"
#include "InvestorCsvImporter.h"
#include "InvestorWriter.h"
#include "PasswordHasher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

int usage()
{
    std::cerr << "usage:\n"
                 "  dorizozo-backend serve [--data DIR] [--port N]\n"
                 "  dorizozo-backend import-investors FILE.csv [--data DIR]\n"
                 "  dorizozo-backend demo-data [--count N] [--data DIR] [--source DIR]\n"
                 "DIR defaults to $DORIZOZO_DATA_DIR, else ~/.local/share/lumenvale/Dorizozo.\n";
    return 2;
}

struct Options
{
    QString command;
    QStringList positional;
    QString dataDir;
    QString source;
    int port = 0;
    int count = DemoInvestorGenerator::DefaultCount;
};

bool readOptions(const QStringList &arguments, Options *options)
{
    if (arguments.size() < 2)
        return false;
    options->command = arguments.at(1);
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        bool ok = true;
        if (argument == QLatin1String("--data") && hasValue)
            options->dataDir = arguments.at(++i);
        else if (argument == QLatin1String("--source") && hasValue)
            options->source = arguments.at(++i);
        else if (argument == QLatin1String("--port") && hasValue)
            options->port = arguments.at(++i).toInt(&ok);
        else if (argument == QLatin1String("--count") && hasValue)
            options->count = arguments.at(++i).toInt(&ok);
        else if (argument.startsWith(QLatin1String("--")))
            return false;
        else
            options->positional.append(argument);
        if (argument == QLatin1String("--count") && (!ok || options->count < 0)) {
            std::cerr << "dorizozo-backend: --count takes a whole number of 0 or more, not \""
                      << arguments.at(i).toStdString() << "\"\n";
            return false;
        }
        if (!ok || options->port < 0 || options->port > 65535)
            return false;
    }
    if (options->dataDir.isEmpty())
        options->dataDir = qEnvironmentVariable("DORIZOZO_DATA_DIR");
    if (options->dataDir.isEmpty())
        options->dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/lumenvale/Dorizozo");
    return true;
}

int serve(const Options &options)
{
    EmbeddedBackend backend;
    QString error;
    if (!backend.start(options.dataDir, quint16(options.port), &error)) {
        std::cerr << "dorizozo-backend: " << error.toStdString() << '\n';
        return 1;
    }
    std::cout << "Backend listening on " << backend.url().toString().toStdString() << '\n'
              << "Anonymous key: " << backend.anonKey().toStdString() << '\n'
              << "Data folder: " << QDir(options.dataDir).absolutePath().toStdString() << std::endl;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const int status = QCoreApplication::exec();
    backend.stop();
    std::cout << "Backend stopped" << std::endl;
    return status;
}

bool openDatabase(BackendContext *context)
{
    QString error;
    if (!context->open(&error)) {
        std::cerr << "dorizozo-backend: " << error.toStdString() << '\n';
        return false;
    }
    return true;
}

int importInvestors(const Options &options)
{
    if (options.positional.size() != 1)
        return usage();
    QFile file(options.positional.first());
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "dorizozo-backend: cannot read " << file.fileName().toStdString() << ": "
                  << file.errorString().toStdString() << '\n';
        return 1;
    }
    BackendContext context(options.dataDir, TableCatalogue::builtIn());
    if (!openDatabase(&context))
        return 1;
    InvestorCsvImporter importer(context.db(), *context.catalogue().table(QStringLiteral("angel_investors")));
    if (!importer.import(file.readAll())) {
        for (const QString &problem : importer.problems())
            std::cerr << file.fileName().toStdString() << ": " << problem.toStdString() << '\n';
        std::cerr << "dorizozo-backend: nothing was imported" << '\n';
        return 1;
    }
    std::cout << "Imported " << importer.importedCount() << " investors" << std::endl;
    return 0;
}

int writeDemoSource(const QList<QJsonObject> &rows, const QString &script, const QString &source)
{
    QTemporaryDir scratch;
    const QString listPath = scratch.filePath(QStringLiteral("investors.json"));
    QJsonArray list;
    for (const QJsonObject &row : rows)
        list.append(row);
    QFile listFile(listPath);
    if (!scratch.isValid() || !listFile.open(QIODevice::WriteOnly)
        || listFile.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) < 0) {
        std::cerr << "dorizozo-backend: cannot write the investor list for the source folder\n";
        return 1;
    }
    listFile.close();
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedChannels);
    python.start(QStringLiteral("python3"), {script, QStringLiteral("--investors"), listPath, QStringLiteral("--out"), source});
    if (!python.waitForStarted() || !python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        std::cerr << "dorizozo-backend: the demo source script failed (" << script.toStdString() << ")\n";
        return 1;
    }
    // The script has said what it wrote.
    return 0;
}

// The source folder must take files before anything is written to the directory.
bool prepareSourceFolder(const QString &source)
{
    const QFileInfo folder(source);
    if (QDir().mkpath(source) && folder.isDir() && folder.isWritable())
        return true;
    std::cerr << "dorizozo-backend: cannot write the source folder " << source.toStdString() << "; nothing was written\n";
    return false;
}

int demoData(const Options &options)
{
    if (!options.positional.isEmpty())
        return usage();
    const QString script = QStringLiteral(DORIZOZO_SOURCE_DIR "/Scripts/generate_demo_source.py");
    if (!options.source.isEmpty() && !QFileInfo::exists(script)) {
        std::cerr << "dorizozo-backend: the demo source script is missing: " << script.toStdString()
                  << "; nothing was written\n";
        return 1;
    }
    if (!options.source.isEmpty() && !prepareSourceFolder(options.source))
        return 1;
    BackendContext context(options.dataDir, TableCatalogue::builtIn());
    if (!openDatabase(&context))
        return 1;
    const TableInfo &table = *context.catalogue().table(QStringLiteral("angel_investors"));
    QString error;
    int written = 0;
    if (!DemoInvestorGenerator::load(context.db(), table, options.count, &error, &written)) {
        std::cerr << "dorizozo-backend: the demo investors could not be written: " << error.toStdString()
                  << "; nothing was written\n";
        return 1;
    }
    // Every start of the app seeds the same demo investors, so finding them is the usual case.
    if (written < options.count) {
        std::cout << options.count - written << " of the " << options.count
                  << " demo investors were already in the directory and were left as they are" << std::endl;
    }
    std::cout << "Wrote " << written << " demo investors" << std::endl;
    if (options.source.isEmpty())
        return 0;
    return writeDemoSource(DemoInvestorGenerator().generate(options.count), script, options.source);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!readOptions(app.arguments(), &options))
        return usage();
    if (!PasswordHasher::initialize()) {
        std::cerr << "dorizozo-backend: the password library could not start\n";
        return 1;
    }
    if (options.command == QLatin1String("serve") && options.positional.isEmpty())
        return serve(options);
    if (options.command == QLatin1String("import-investors"))
        return importInvestors(options);
    if (options.command == QLatin1String("demo-data"))
        return demoData(options);
    return usage();
}
