#include "platform/SignalWait.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

using RenameWait = SignalWait<QObject, decltype(&QObject::objectNameChanged)>;

// Waits, as the view models do, until the sender has been renamed `renames` times; false once
// the sender is gone.
QCoro::Task<bool> waitForRenames(QObject *sender, int renames)
{
    int seen = 0;
    while (seen < renames) {
        const bool renamed = co_await SignalWait(sender, &QObject::objectNameChanged);
        if (!renamed)
            co_return false;
        ++seen;
    }
    co_return true;
}

} // namespace

TEST(SignalWait, EndsWithTheSignalFromTheEventLoop)
{
    QObject sender;
    // The second rename comes after the first has been delivered, whatever the machine's load.
    QTimer::singleShot(0, &sender, [&sender] {
        sender.setObjectName(QStringLiteral("first"));
        QTimer::singleShot(0, &sender, [&sender] { sender.setObjectName(QStringLiteral("second")); });
    });
    EXPECT_EQ(runTask(waitForRenames(&sender, 2), 5s), std::optional<bool>(true));
}

TEST(SignalWait, EmissionsQueuedTogetherEndOnlyTheWaitTheyWereMadeFor)
{
    QObject sender;
    auto result = std::make_shared<std::optional<bool>>();
    auto waiter = [](QObject *sender, std::shared_ptr<std::optional<bool>> result) -> QCoro::Task<> {
        *result = co_await waitForRenames(sender, 3);
    };
    waiter(&sender, result);
    // Three emissions before the event loop runs all belong to the first wait: the first ends
    // it, the two others find it over and must not resume the coroutine again.
    sender.setObjectName(QStringLiteral("a"));
    sender.setObjectName(QStringLiteral("b"));
    sender.setObjectName(QStringLiteral("c"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(result->has_value());
    sender.setObjectName(QStringLiteral("d"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(result->has_value());
    sender.setObjectName(QStringLiteral("e"));
    ASSERT_TRUE(waitFor([&] { return result->has_value(); }, 5s));
    EXPECT_EQ(*result, std::optional<bool>(true));
}

TEST(SignalWait, EndsWhenTheSenderIsDestroyedFirst)
{
    auto sender = std::make_unique<QObject>();
    QTimer::singleShot(5, [&sender] { sender.reset(); });
    EXPECT_EQ(runTask(waitForRenames(sender.get(), 1), 5s), std::optional<bool>(false));
}

// Whatever ends the wait before the event loop runs, the coroutine resumes once, from the event
// loop, never inside the emission or the sender's destructor, and the result says what happened.
TEST(SignalWait, EndsFromTheEventLoopWithWhatHappenedFirst)
{
    struct EndCase
    {
        const char *name;
        bool renames;
        bool destroys;
        bool signalled;
        bool usable;
    };
    const QList<EndCase> cases = {
        {"the signal", true, false, true, true},
        {"the sender's destruction", false, true, false, false},
        {"the signal, then the sender's destruction", true, true, true, false},
    };
    for (const EndCase &end : cases) {
        SCOPED_TRACE(end.name);
        auto sender = std::make_unique<QObject>();
        int resumptions = 0;
        std::optional<RenameWait::Result> seen;
        auto waiter = [](QObject *sender, int *resumptions, std::optional<RenameWait::Result> *seen) -> QCoro::Task<> {
            const auto result = co_await SignalWait(sender, &QObject::objectNameChanged);
            ++*resumptions;
            *seen = result;
        };
        waiter(sender.get(), &resumptions, &seen);
        if (end.renames)
            sender->setObjectName(QStringLiteral("renamed"));
        if (end.destroys)
            sender.reset();
        EXPECT_EQ(resumptions, 0) << "nothing resumes inside the emission or the destructor";
        ASSERT_TRUE(waitFor([&] { return resumptions > 0; }, 5s));
        QCoreApplication::processEvents();
        EXPECT_EQ(resumptions, 1);
        EXPECT_EQ(seen->signalled, end.signalled);
        EXPECT_EQ(static_cast<bool>(*seen), end.usable) << "true only while the sender is there to be used";
    }
}

TEST(SignalWait, ASenderAlreadyGoneEndsAtOnce)
{
    QObject *gone = nullptr;
    EXPECT_EQ(runTask(waitForRenames(gone, 1), 1s), std::optional<bool>(false));
}
