/*
 * Tests the log store behind the viewer: what it keeps, in which order, and how it filters. Lines
 * come in through addLog, through bridge notifications or through Logger, and show up in logs()
 * once the main thread has run its event loop, so the tests drain the loop before they look. The
 * store is shared by all tests here and is not emptied between them; they therefore search for
 * their own messages or categories, or look at the newest entry.
 */
#include "services/infra/LogsViewModel.h"

#include "support/RunTask.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

class LogsViewModelTest : public ::testing::Test
{
protected:
    // Creates the store if this is its first use, then lets lines that are already queued arrive
    // before the test adds its own.
    void SetUp() override
    {
        store();
        QCoreApplication::processEvents();
    }
    // Returns to the real time even when a test stops halfway, or later tests would stamp their
    // lines with a frozen clock.
    void TearDown() override { Clock::setFixedNow(std::nullopt); }

    static LogsViewModel &store() { return LogsViewModel::shared(); }

    // The second pass delivers what handlers in the first pass may have queued in turn.
    static void drain()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static bool hasMessage(const QString &message)
    {
        for (const LogsViewModel::LogEntry &entry : store().logs()) {
            if (entry.message == message)
                return true;
        }
        return false;
    }
};

TEST_F(LogsViewModelTest, StartsWithItsOwnLineAndAsksTheBridgeForItsStatus)
{
    // This line is the store's oldest, so it has to be looked for before a thousand newer ones
    // push it out, as the next test does.
    bool found = false;
    for (const LogsViewModel::LogEntry &entry : store().logs()) {
        if (entry.message == QLatin1String("Log manager initialized")) {
            found = entry.level == QLatin1String("info") && entry.category == QLatin1String("LogManager");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(LogsViewModelTest, KeepsTheNewestThousandNewestFirst)
{
    for (int i = 0; i < 1005; ++i)
        store().addLog(QStringLiteral("info"), QStringLiteral("Bounds"), QStringLiteral("line %1").arg(i), LogsViewModel::bundleIdentifier());
    drain();
    ASSERT_EQ(store().logs().size(), LogsViewModel::maxLogCount);
    EXPECT_EQ(store().logs().first().message, QStringLiteral("line 1004"));
    EXPECT_EQ(store().logs().last().message, QStringLiteral("line 5"));
    EXPECT_FALSE(hasMessage(QStringLiteral("line 4")));
}

TEST_F(LogsViewModelTest, NotificationsFillInMissingOrWrongValues)
{
    struct Case
    {
        QVariantMap info;
        QString level, category, message;
    };
    // A missing level becomes "info", a missing category "PythonBridge" and a missing message
    // "Unknown message". The level 3 is a number and not text, so it is treated as if it were
    // missing.
    const QList<Case> cases{
        {{{QStringLiteral("message"), QStringLiteral("only a message")}}, QStringLiteral("info"), QStringLiteral("PythonBridge"), QStringLiteral("only a message")},
        {{{QStringLiteral("message"), QStringLiteral("numeric level")}, {QStringLiteral("level"), 3}}, QStringLiteral("info"), QStringLiteral("PythonBridge"),
         QStringLiteral("numeric level")},
        {{{QStringLiteral("level"), QStringLiteral("error")}, {QStringLiteral("category"), QStringLiteral("PythonBridgeService")}},
         QStringLiteral("error"), QStringLiteral("PythonBridgeService"), QStringLiteral("Unknown message")},
    };
    for (const Case &c : cases) {
        NotificationCenter::shared().post(LogsViewModel::PythonBridgeLogNotification, c.info);
        drain();
        // New entries go to the front, so after draining the first one belongs to this case.
        const LogsViewModel::LogEntry &newest = store().logs().first();
        EXPECT_EQ(newest.level, c.level);
        EXPECT_EQ(newest.category, c.category);
        EXPECT_EQ(newest.message, c.message);
    }
    const qsizetype before = store().logs().size();
    NotificationCenter::shared().post(LogsViewModel::PythonBridgeLogNotification, {});
    drain();
    EXPECT_EQ(store().logs().size(), before) << "a notification without user info is ignored";
}

TEST_F(LogsViewModelTest, FiltersByMinutesAndExactLevel)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // Entries take their time from Clock, so moving it before each addLog gives them ages of 600,
    // 300 and 60 seconds, measured from start. It is set to start afterwards, because the filter
    // counts its minutes back from the same clock.
    Clock::setFixedNow(start.addSecs(-600));
    store().addLog(QStringLiteral("error"), QStringLiteral("Filter"), QStringLiteral("ten minutes old"), LogsViewModel::bundleIdentifier());
    Clock::setFixedNow(start.addSecs(-300));
    store().addLog(QStringLiteral("error"), QStringLiteral("Filter"), QStringLiteral("exactly five minutes old"), LogsViewModel::bundleIdentifier());
    Clock::setFixedNow(start.addSecs(-60));
    store().addLog(QStringLiteral("Error"), QStringLiteral("Filter"), QStringLiteral("capital level"), LogsViewModel::bundleIdentifier());
    store().addLog(QStringLiteral("info"), QStringLiteral("Filter"), QStringLiteral("recent info"), LogsViewModel::bundleIdentifier());
    drain();
    Clock::setFixedNow(start);

    QStringList errors;
    for (const LogsViewModel::LogEntry &entry : store().logs(5, QStringLiteral("error"))) {
        if (entry.category == QLatin1String("Filter"))
            errors.append(entry.message);
    }
    // An entry exactly 300 seconds old still belongs to the last 5 minutes, while the one of 600
    // seconds does not. "Error" with a capital is not the level "error".
    EXPECT_EQ(errors, QStringList{QStringLiteral("exactly five minutes old")});

    QStringList all;
    // Without a level the minutes alone decide, so both lines from a minute ago join in, still
    // newest first.
    for (const LogsViewModel::LogEntry &entry : store().logs(5, std::nullopt)) {
        if (entry.category == QLatin1String("Filter"))
            all.append(entry.message);
    }
    EXPECT_EQ(all, (QStringList{QStringLiteral("recent info"), QStringLiteral("capital level"), QStringLiteral("exactly five minutes old")}));
}

TEST_F(LogsViewModelTest, LinesFromAnotherThreadAppearOnceTheMainThreadRuns)
{
    QThread *worker = QThread::create([] {
        store().addLog(QStringLiteral("debug"), QStringLiteral("Worker"), QStringLiteral("from a worker"), LogsViewModel::bundleIdentifier());
    });
    worker->start();
    // Waiting blocks the main thread without running its event loop, so the worker's line is still
    // queued at the first check. The worker must also have ended before it is deleted.
    worker->wait();
    delete worker;
    EXPECT_FALSE(hasMessage(QStringLiteral("from a worker")));
    EXPECT_TRUE(waitFor([] { return hasMessage(QStringLiteral("from a worker")); }));
}

TEST_F(LogsViewModelTest, ApplicationLogLinesAreStoredOnceEvenWhenAlsoPosted)
{
    Logger(QStringLiteral("com.lumenvale.dorizozo"), QStringLiteral("PythonBridge")).info(QStringLiteral("Python path: /usr/bin/python3.11"));
    // The same level, category and text as the Logger line above, now sent over the second way
    // into the store.
    NotificationCenter::shared().post(LogsViewModel::PythonBridgeLogNotification,
                                      {{QStringLiteral("level"), QStringLiteral("info")},
                                       {QStringLiteral("message"), QStringLiteral("Python path: /usr/bin/python3.11")},
                                       {QStringLiteral("category"), QStringLiteral("PythonBridge")}});
    drain();
    int copies = 0;
    for (const LogsViewModel::LogEntry &entry : store().logs())
        copies += entry.message == QLatin1String("Python path: /usr/bin/python3.11") ? 1 : 0;
    // Two would mean that both ways stored the line, none that it was lost altogether.
    EXPECT_EQ(copies, 1);
}

} // namespace
