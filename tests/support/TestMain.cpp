// main() of every test binary: an offscreen QApplication whose settings, data and cache
// folders live in a temporary home that is removed at the end.
#include "platform/AppSettings.h"
#include "platform/ConsoleOutput.h"
#include "platform/SystemLog.h"
#include "platform/WaitInFlight.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// What a test left queued ends with it: a wait ended by the destruction of the test's own
// objects resumes its coroutine from the event loop, and that coroutine must finish (and free
// its frame) before the next test starts or the program ends, not inside them or never.
class QueuedWorkDrain : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { QCoreApplication::sendPostedEvents(); }
};

// The waits the last tests left in flight (a reply, a signal, a worker's result, a delay) end
// while the event loop still runs, before the application goes: a coroutine frame still
// suspended then would be freed by nobody, and a test program whose tests passed would fail at
// exit. Bounded, so that a wait that never ends is named rather than waited for.
void endWaitsInFlight()
{
    constexpr int boundMs = 20000;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop] {
        if (WaitInFlight::count() == 0)
            loop.quit();
    });
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    if (WaitInFlight::count() > 0)
        std::fprintf(stderr, "%lld coroutine waits were still in flight %d s after the last test\n", static_cast<long long>(WaitInFlight::count()),
                     boundMs / 1000);
}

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
    const int result = RUN_ALL_TESTS();
    endWaitsInFlight();
    return result;
}
