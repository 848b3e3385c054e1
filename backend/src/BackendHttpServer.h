// The HTTP front of the backend: accepts connections on 127.0.0.1 in batches, within a cap
// (when full, an unfinished head makes room first, else the connection longest at its step
// counted from its last progress; a transfer makes room only after a while without progress,
// one whose request waits unread only once it has been read, and while only such could,
// newcomers wait to be admitted in the order they came; one whose request a worker holds never
// makes room, and when all are such, those whose clients have gone are closed, else the
// newcomer is answered 503), backs off when the process runs out of descriptors, and passes
// each complete request to the workers within bounds on the requests and bytes waiting
// (sign-ins that take turns wait for them here, each account's in the order they came;
// password hashes in a queue of their own, with a bound of its own, beyond which a sign-in with
// its account's device proof has a place of its own, and one for an account that exists and is
// not under attack one of the account's; sign-ups paced); answers return to the
// connection that asked, and a request whose client goes before a worker takes it is dropped
// unserved. What bodies and answers hold in memory stays within one budget. A stop takes no
// newcomer and answers every request read before it closes, within a bound; at the bound a
// request still being served is rolled back unanswered unless it committed, and then answered.
#pragma once

#include "BackendWorkers.h"
#include "HttpLimits.h"
#include "HttpRequestReader.h"
#include "SignUpPace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class HttpConnection;
class MemoryBudget;
class MemoryClaim;
class QTcpSocket;
struct BackendRequest;
struct BackendResponse;

class BackendHttpServer : public QTcpServer
{
public:
    BackendHttpServer(BackendWorkers &workers, const HttpLimits &limits, QObject *parent = nullptr);
    ~BackendHttpServer() override;

    const HttpLimits &limits() const { return m_limits; }
    const std::shared_ptr<MemoryBudget> &memoryBudget() const { return m_budget; }
    HttpRequestReader::BodyStore bodyStore() const { return {m_budget, m_spoolFolder}; }
    std::optional<BackendResponse> refusalBeforeBody(const BackendRequest &head) const;
    // Hands the request to the workers (a sign-in after repeated failures waits here for its
    // turn first, holding no worker); false when its queue holds too many requests or bytes
    // (nothing was queued).
    bool serve(HttpConnection *connection, BackendRequest request);
    // The answer to a request beyond the queue's bound: 503 with Retry-After.
    static BackendResponse queueFullAnswer();
    // The answer to a sign-in still waiting for its turn when the server stops: 503 with Retry-After.
    static BackendResponse stoppingAnswer();
    // Stops: no new connection is taken (the system refuses them), a connection whose request has
    // not been read whole goes at once, unserved, and every request read is served and answered
    // with its connection closed after, until every connection has gone or `waitMs` has passed.
    // Then a request a worker serves is cancelled (its writes roll back) and its connection
    // closed unanswered, unless it has committed already: such requests are finished and
    // answered, and answers begun are written whole, within the limits' `stopFlushMs` more.
    // Those left then are closed.
    void drain(int waitMs);
    // A body or answer of the connection waits for room in the memory budget.
    void waitForRoom(HttpConnection *connection);
    // A connection left, or went on to a step in which it may make room for a newcomer now.
    void mayMakeRoom();
    void forget(HttpConnection *connection);
    qsizetype connectionCount() const { return m_connections.size(); }
    // Requests handed to the workers and not yet answered, and bytes of answers the
    // connections still have to send.
    qsizetype requestsInProgress() const { return m_inProgress.size(); }
    // Sign-ins held back after repeated failures, waiting for their turn without a worker.
    qsizetype heldSignIns() const { return m_held.size(); }
    qint64 unsentBytes() const;
    // Bytes of bodies and answers held in memory, against the budget, and the connections whose
    // body or answer waits for room in it.
    qint64 heldBytes() const;
    qsizetype waitingForRoom() const { return m_waitingForRoom.size(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Whether a sign-in has still to take its turn with the throttle.
    enum class Turn { Due, Taken };
    using Place = BackendWorkers::Place;
    // Whether room was made for a newcomer, will be once a connection has been long enough at
    // its step or its request has been read, or cannot be (every request is with the workers).
    enum class Room { Made, Later, None };
    // A sign-in released in its turn: what the throttle needs to have the turn back.
    struct TakenTurn
    {
        SignInThrottle::Attempt attempt;
        SignInThrottle::Turn turn;
    };
    // A sign-in waiting for its turn: who makes it, and the request to queue once it comes.
    struct HeldSignIn
    {
        SignInThrottle::Attempt attempt;
        BackendRequest request;
    };

    // Runs the event loop until every connection has gone or `waitMs` has passed.
    void waitUntilGone(int waitMs);
    void admitPending();
    void admitWaiting();
    void refuseConnection(QTcpSocket *socket);
    // Closes the connections whose requests wait or are served for clients that have gone.
    void dropGoneClients();
    Room makeRoom();
    bool queueHasRoomFor(const BackendRequest &request) const;
    void submit(HttpConnection *connection, BackendRequest request, Turn turn, Place place);
    // Where a request waits for a worker: a sign-in for `account` is given the place of the
    // device proof it carries, or else the account's, when it may have it and it is free.
    Place placeFor(HttpConnection *connection, const BackendRequest &request, const QString &account);
    // The place's holder key a sign-in may have, with the place; Shared when none.
    std::pair<Place, QString> ownPlaceFor(const BackendRequest &request, const QString &account);
    // A sign-up beyond the pace: 429 with Retry-After; nothing when it may go on.
    std::optional<BackendResponse> signUpRefusal(HttpConnection *connection, const BackendRequest &request);
    void holdBack(HttpConnection *connection, qint64 waitMs, const SignInThrottle::Attempt &attempt, BackendRequest request);
    // The held sign-in's time has come: the turns due go to the attempts for its account that
    // have waited longest, up to and including this one, which waits again if none is left to it.
    void askForTurn(HttpConnection *connection);
    // Queues a held sign-in in the turn it took (or turns it away when there is no room).
    void releaseInTurn(HttpConnection *connection, const SignInThrottle::Turn &turn);
    void answered(HttpConnection *connection, const BackendResponse &response, std::shared_ptr<MemoryClaim> claim);
    void retryWaitingForRoom();
    void onAcceptError(QAbstractSocket::SocketError error);

    BackendWorkers &m_workers;
    HttpLimits m_limits;
    std::shared_ptr<MemoryBudget> m_budget;
    QString m_spoolFolder;
    QList<HttpConnection *> m_connections;
    // The workers' ticket of each connection's request not yet answered.
    QHash<HttpConnection *, quint64> m_inProgress;
    QHash<HttpConnection *, HeldSignIn> m_held;
    // The held sign-ins in the order they were first held: an account's turns go to them so.
    QList<HttpConnection *> m_heldOrder;
    QHash<HttpConnection *, TakenTurn> m_turns;
    // The place (a device proof's or an account's) each connection's sign-in holds.
    QHash<HttpConnection *, QString> m_ownPlaces;
    SignUpPace m_signUpPace;
    // Connections whose sign-up counted against the pace and is not answered yet.
    QSet<HttpConnection *> m_signUpsInProgress;
    QSet<HttpConnection *> m_waitingForRoom;
    QTimer m_roomCheck;
    // Accepted connections waiting to be admitted, first come first; while there are any, the
    // rest wait in the system's queue.
    QList<QTcpSocket *> m_waitingToAdmit;
    QTimer m_admitRetry;
    // Set by drain(): called once the last connection has gone.
    std::function<void()> m_drained;
    QTimer m_acceptBackoff;
    int m_nextBackoffMs;
};
