// The inbox's conversation list with 5,000 conversations: sorting them into the list's order,
// handing them to the list model and painting one screenful of rows offscreen, as a load
// does. Bound: 50 ms for the whole step.
#include "BenchEnvironment.h"
#include "features/inbox/ConversationListModel.h"
#include "features/inbox/ConversationOrder.h"
#include "features/inbox/ConversationRowDelegate.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

namespace {

constexpr int InboxListConversations = 5000;

// Conversations as a load leaves them: some due or later reminders, drafts and scheduled
// messages, activity spread over a year, no pictures.
QList<ChatThreadInfo> inboxListThreads()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ChatThreadInfo> threads;
    threads.reserve(InboxListConversations);
    for (int index = 0; index < InboxListConversations; ++index) {
        ChatThreadInfo thread;
        thread.id = QStringLiteral("bench-chat-%1").arg(index);
        thread.partnerName = QStringLiteral("Partner %1").arg((index * 7919) % InboxListConversations);
        thread.status = MessageStatus(index % 3);
        if (index % 11 == 0)
            thread.reminderDueDate = now.addDays((index % 23) - 11);
        thread.lastMessageTimestamp = now.addSecs(-qint64((index * 104729) % (365 * 86400)));
        if (index % 4 == 0)
            thread.lastMessageSentAt = thread.lastMessageTimestamp->addSecs(-60);
        threads.append(thread);
    }
    return threads;
}

void sortFillAndPaint(benchmark::State &state)
{
    const QList<ChatThreadInfo> loaded = inboxListThreads();
    ConversationListModel model;
    ConversationRowDelegate delegate;
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setUniformItemSizes(true);
    view.resize(300, 900);
    view.show();
    const QDate today = ConversationOrder::today();
    for (auto _ : state) {
        state.PauseTiming();
        model.setThreads({});
        QCoreApplication::processEvents();
        QList<ChatThreadInfo> threads = loaded;
        state.ResumeTiming();
        ConversationOrder::sort(threads, today);
        model.setThreads(threads);
        view.viewport()->repaint();
    }
    state.counters["rows"] = double(model.rowCount());
}

} // namespace

BENCHMARK(sortFillAndPaint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
