// main() of every test binary: an offscreen QApplication whose settings, data and cache
// folders live in a temporary home that is removed at the end.
#include "platform/AppSettings.h"
#include "platform/ConsoleOutput.h"
#include "platform/SystemLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a test left queued ends with it: a wait ended by the destruction of the test's own
// objects resumes its coroutine from the event loop, and that coroutine must finish (and free
// its frame) before the next test starts or the program ends, not inside them or never.
class QueuedWorkDrain : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { QCoreApplication::sendPostedEvents(); }
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &key : AppSettings::knownKeys())
        qunsetenv(key.toUtf8().constData());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("lumenvale"));
    QApplication::setApplicationName(QStringLiteral("Dorizozo"));
    SystemLog::shared().setSyslogEnabled(false);
    // The tests read the console lines the app promises, which standard output shows in verbose mode.
    ConsoleOutput::setVerbose(true);
    AppSettings::shared().reload();

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new QueuedWorkDrain);
    return RUN_ALL_TESTS();
}
