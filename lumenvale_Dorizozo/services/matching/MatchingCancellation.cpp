/*
 * Cancels by generation number: a token keeps the source's counter from when it was handed out and
 * is live while the two still match. cancelAll raises the counter before it signals, so a sleep
 * woken by the signal already finds its token cancelled.
 */
#include "services/matching/MatchingCancellation.h"

#include "platform/DelayScale.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

MatchingCancellation::Token::Token(MatchingCancellation *source, quint64 generation)
    : m_source(source)
    , m_generation(generation)
{
}

bool MatchingCancellation::Token::isCancelled() const
{
    return !m_source || m_source->m_generation != m_generation;
}

MatchingCancellation::MatchingCancellation(QObject *parent)
    : QObject(parent)
{
}

MatchingCancellation::Token MatchingCancellation::token()
{
    return Token(this, m_generation);
}

void MatchingCancellation::cancelAll()
{
    ++m_generation;
    Q_EMIT cancelled();
}

QCoro::Task<bool> MatchingCancellation::sleep(Token token, std::chrono::milliseconds delay)
{
    // Without this check, a sleep begun after the cancellation would wait its full delay, since
    // the signal has already gone out.
    if (token.isCancelled())
        co_return false;
    QTimer timer;
    timer.setSingleShot(true);
    // A cancellation fires the timer at once; the source going away ends the wait the same way.
    if (MatchingCancellation *source = token.source()) {
        QObject::connect(source, &MatchingCancellation::cancelled, &timer, [&timer] { timer.start(0); });
        QObject::connect(source, &QObject::destroyed, &timer, [&timer] { timer.start(0); });
    }
    timer.start(DelayScale::scaled(delay));
    co_await timer;
    co_return !token.isCancelled();
}
