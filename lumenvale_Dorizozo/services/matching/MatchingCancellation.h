// Lets the matching engine call off the analyses under way (a timed-out run that restarts):
// each analysis holds a token from when it started, and a cancellation ends every token
// handed out before it. Waits and requests that hold a token end early when it is cancelled.
#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>

class MatchingCancellation : public QObject
{
    Q_OBJECT
public:
    class Token
    {
    public:
        Token() = default;
        Token(MatchingCancellation *source, quint64 generation);

        // Also true once the source is gone.
        bool isCancelled() const;
        MatchingCancellation *source() const { return m_source; }

    private:
        QPointer<MatchingCancellation> m_source;
        quint64 m_generation = 0;
    };

    explicit MatchingCancellation(QObject *parent = nullptr);

    Token token();
    void cancelAll();

    // Sleeps for `delay` (scaled by DelayScale); returns false when the token was cancelled
    // before or during the sleep, which then ends at once.
    static QCoro::Task<bool> sleep(Token token, std::chrono::milliseconds delay);

Q_SIGNALS:
    void cancelled();

private:
    quint64 m_generation = 0;
};
