#include "BackendHttpServer.h"

#include "BackendWorkers.h"
#include "HttpConnection.h"
#include "MemoryBudget.h"
#include "SpoolFile.h"
#include "StorageFault.h"

#include <QEventLoop>
#include <QPointer>
#include <QTcpSocket>

namespace {

constexpr int FirstAcceptBackoffMs = 10;
// How often connections waiting for room in the memory budget look again.
constexpr int RoomCheckMs = 10;
// How soon a newcomer looks again for room that only connections with requests still unread
// could make: by then the event loop has read them.
constexpr qint64 UnreadRecheckNsecs = 1000 * 1000;
constexpr int LongestAcceptBackoffMs = 1000;
constexpr int ListenBacklog = 1024;
// Connections accepted before the server turns to its other work.
constexpr int AcceptBatch = 16;
// A sign-in's body is a few hundred bytes: the server reads whose it is only from a body this
// small, held in memory; a larger one waits in the shared place, and its worker reads it.
constexpr qint64 SignInBodyReadHereBytes = 4096;

// On a worker's thread: an answer larger than memory holds, or one the budget has no room for,
// goes to a file; the claim holds the budget's bytes for one kept in memory.
std::shared_ptr<MemoryClaim> keepAnswer(BackendResponse &response, const std::shared_ptr<MemoryBudget> &budget,
                                        const QString &spoolFolder, qint64 maxHeldBytes)
{
    auto claim = std::make_shared<MemoryClaim>(budget);
    if (response.bodyFile || (response.body.size() <= maxHeldBytes && claim->grow(response.body.size())))
        return claim;
    if (const std::shared_ptr<SpoolFile> file = SpoolFile::create(spoolFolder); file && file->append(response.body)) {
        response.body = QByteArray();
        response.bodyFile = file;
        return claim;
    }
    // No file could take it (a full disk, say): held in memory while the budget has room.
    if (claim->grow(response.body.size()))
        return claim;
    const StorageFault::Cause cause = StorageFault::of(spoolFolder);
    const QString why = cause == StorageFault::Cause::Unknown ? QString() : QLatin1Char(' ') + StorageFault::sentence(cause);
    response = storageError(503, QStringLiteral("Service Unavailable"), QStringLiteral("The server could not hold the answer; try again shortly.") + why);
    response.setHeader("Retry-After", "1");
    return claim;
}

// Which of two connections makes room first: an unfinished head, else the one longer at its step.
bool makesRoomBefore(const HttpConnection *one, const HttpConnection *other)
{
    if (one->isReadingHead() != other->isReadingHead())
        return one->isReadingHead();
    return one->nsecsAtStep() > other->nsecsAtStep();
}

} // namespace

BackendHttpServer::BackendHttpServer(BackendWorkers &workers, const HttpLimits &limits, QObject *parent)
    : QTcpServer(parent), m_workers(workers), m_limits(limits),
      m_budget(std::make_shared<MemoryBudget>(limits.memoryBudgetBytes)), m_spoolFolder(workers.temporaryFolder()),
      m_signUpPace(limits.signUpsPerConnection, limits.signUpConnectionRefillMs, limits.signUpBudget, limits.signUpRefillMs), m_nextBackoffMs(FirstAcceptBackoffMs)
{
    m_roomCheck.setInterval(RoomCheckMs);
    connect(&m_roomCheck, &QTimer::timeout, this, &BackendHttpServer::retryWaitingForRoom);
    m_admitRetry.setSingleShot(true);
    connect(&m_admitRetry, &QTimer::timeout, this, &BackendHttpServer::admitWaiting);
    m_acceptBackoff.setSingleShot(true);
    connect(&m_acceptBackoff, &QTimer::timeout, this, [this] {
        if (m_waitingToAdmit.isEmpty() && isListening())
            resumeAccepting();
    });
    connect(this, &QTcpServer::acceptError, this, &BackendHttpServer::onAcceptError);
    // Connections that arrive while the server thread is busy wait in the system's queue; a full
    // queue would drop them, and their clients would try again only after a second or more.
    setListenBacklogSize(ListenBacklog);
    setMaxPendingConnections(AcceptBatch);
    connect(this, &QTcpServer::newConnection, this, &BackendHttpServer::admitPending, Qt::QueuedConnection);
}

BackendHttpServer::~BackendHttpServer()
{
    // Connections tell the server when they go, so they go while it is whole: those open, and
    // those that closed and wait to be deleted.
    const QObjectList children = this->children();
    for (QObject *child : children)
        delete dynamic_cast<HttpConnection *>(child);
}

std::optional<BackendResponse> BackendHttpServer::refusalBeforeBody(const BackendRequest &head) const
{
    return BackendService::refusalBeforeBody(head, m_workers.signer());
}

bool BackendHttpServer::serve(HttpConnection *connection, BackendRequest request)
{
    if (std::optional<BackendResponse> refusal = signUpRefusal(connection, request)) {
        connection->answer(*refusal, nullptr);
        return true;
    }
    const Place place = placeFor(connection, request, BackendWorkers::signInAccount(request, SignInBodyReadHereBytes));
    if (place == Place::Shared && !queueHasRoomFor(request)) {
        dropGoneClients();
        if (!queueHasRoomFor(request))
            return false;
    }
    submit(connection, std::move(request), Turn::Due, place);
    return true;
}

std::optional<BackendResponse> BackendHttpServer::signUpRefusal(HttpConnection *connection, const BackendRequest &request)
{
    if (request.path != QLatin1String("/auth/v1/signup") || request.method != "POST")
        return std::nullopt;
    const qint64 waitMs = m_signUpPace.admit(connection);
    if (waitMs == 0) {
        m_signUpsInProgress.insert(connection);
        return std::nullopt;
    }
    BackendResponse refused = authError(429, QStringLiteral("over_request_rate_limit"),
                                        QStringLiteral("Too many sign-ups in a short time; try again shortly"));
    refused.setHeader("Retry-After", QByteArray::number((waitMs + 999) / 1000));
    return refused;
}

std::pair<BackendHttpServer::Place, QString> BackendHttpServer::ownPlaceFor(const BackendRequest &request, const QString &account)
{
    if (account.isEmpty() || !m_workers.knownAccounts().contains(account))
        return {Place::Shared, {}};
    // A device proof of the account: the owner's own machine, whom no guess without it can
    // displace. Without one, an account that exists, while nobody guesses its password and
    // this connection has not failed for it.
    SignInThrottle &throttle = m_workers.signInThrottle();
    if (throttle.trusts(m_workers.deviceProof().nonceFor(request, account)))
        return {Place::Proven, QStringLiteral("proven:") + account};
    if (throttle.isUnderAttack(account) || throttle.hasFailed(account, request.connection))
        return {Place::Shared, {}};
    return {Place::Known, QStringLiteral("known:") + account};
}

BackendHttpServer::Place BackendHttpServer::placeFor(HttpConnection *connection, const BackendRequest &request, const QString &account)
{
    // Each account has one place for attempts with its device proof and one for attempts
    // without, which no crowd of sign-ins for other addresses can take however large it is;
    // one attempt holds each at a time. A guess without the proof never takes the first.
    m_ownPlaces.remove(connection);
    const auto [place, holder] = ownPlaceFor(request, account);
    if (place == Place::Shared)
        return Place::Shared;
    for (const QString &held : std::as_const(m_ownPlaces)) {
        if (held == holder)
            return Place::Shared;
    }
    m_ownPlaces.insert(connection, holder);
    return place;
}

bool BackendHttpServer::queueHasRoomFor(const BackendRequest &request) const
{
    // Only this thread adds to the queues, so they cannot grow between the look and the submit.
    const qint64 queuedBytes = m_workers.queuedBytes();
    if (queuedBytes != 0 && queuedBytes + request.bodyBytesInMemory() > m_limits.maxQueuedBytes)
        return false;
    // Hashes wait apart, so however many one client sends they never take the places of reads.
    if (BackendWorkers::hashesPassword(request))
        return m_workers.queuedHashes() < m_limits.maxQueuedHashes;
    return m_workers.queuedOthers() < m_limits.maxQueuedRequests;
}

void BackendHttpServer::drain(int waitMs)
{
    close();
    m_admitRetry.stop();
    m_acceptBackoff.stop();
    const QList<QTcpSocket *> unadmitted = std::exchange(m_waitingToAdmit, {});
    for (QTcpSocket *socket : unadmitted) {
        socket->abort();
        socket->deleteLater();
    }
    const QList<HttpConnection *> open = m_connections;
    for (HttpConnection *connection : open) {
        if (!connection->finishAndClose())
            forget(connection);
    }
    // Sign-ins waiting for their turn were not checked: they are told to come back.
    const QList<HttpConnection *> held = std::exchange(m_heldOrder, {});
    m_held.clear();
    for (HttpConnection *connection : held)
        connection->answer(stoppingAnswer(), nullptr);
    waitUntilGone(waitMs);
    // At the bound a request a worker has begun is rolled back and its connection closed
    // unanswered, unless it has committed already: then it is finished and answered, as is
    // one whose answer is on its way, within the flush's bound: closing a connection drops
    // what it has not written, so an answer cut there would be a write stored and answered
    // in part. The rest (requests still waiting for a worker, idle connections) are closed.
    const QList<HttpConnection *> atBound = m_connections;
    for (HttpConnection *connection : atBound) {
        const auto ticket = m_inProgress.constFind(connection);
        if (ticket != m_inProgress.cend() ? m_workers.giveUp(ticket.value()) == BackendWorkers::GivenUp::Finishing
                                          : connection->unsentBytes() > 0)
            continue;
        forget(connection);
        connection->close();
    }
    waitUntilGone(m_limits.stopFlushMs);
    const QList<HttpConnection *> left = m_connections;
    for (HttpConnection *connection : left) {
        forget(connection);
        connection->close();
    }
}

void BackendHttpServer::waitUntilGone(int waitMs)
{
    if (m_connections.isEmpty())
        return;
    QEventLoop loop;
    m_drained = [&loop] { loop.quit(); };
    // A coarse timer may fire up to 5 % early, cutting answers before the bound.
    QTimer::singleShot(waitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    m_drained = nullptr;
}

BackendResponse BackendHttpServer::stoppingAnswer()
{
    BackendResponse stopping = storageError(503, QStringLiteral("Service Unavailable"),
                                            QStringLiteral("The server is stopping; try again once it has started again"));
    stopping.setHeader("Retry-After", "1");
    return stopping;
}

void BackendHttpServer::holdBack(HttpConnection *connection, qint64 waitMs, const SignInThrottle::Attempt &attempt, BackendRequest request)
{
    // The attempt waits here, holding no worker, no turn and no place of its own, but keeping its
    // place in the order of those held; it goes with its connection. Once the server stops, it is
    // told to come back instead, as the attempts held at the stop were.
    m_inProgress.remove(connection);
    m_ownPlaces.remove(connection);
    if (!isListening()) {
        connection->answer(stoppingAnswer(), nullptr);
        return;
    }
    if (!m_held.contains(connection))
        m_heldOrder.append(connection);
    m_held.insert(connection, {attempt, std::move(request)});
    QTimer::singleShot(waitMs, connection, [this, connection] { askForTurn(connection); });
}

void BackendHttpServer::askForTurn(HttpConnection *connection)
{
    // At a stop a waiting attempt was answered already, and one released in an earlier attempt's
    // look has no timer of its own to answer.
    const auto asking = m_held.constFind(connection);
    if (asking == m_held.cend())
        return;
    // Whoever's timer fires first, the turns go round in the order the attempts came, so a guess
    // that came after the owner's never takes the owner's turn.
    const QString account = asking->attempt.email;
    SignInThrottle &throttle = m_workers.signInThrottle();
    const QList<HttpConnection *> order = m_heldOrder;
    for (HttpConnection *waiting : order) {
        const auto held = m_held.constFind(waiting);
        if (held == m_held.cend() || held->attempt.email != account)
            continue;
        const SignInThrottle::Turn turn = throttle.takeTurn(held->attempt);
        if (turn.waitMs == 0) {
            releaseInTurn(waiting, turn);
        } else if (waiting == connection) {
            HeldSignIn again = *held;
            holdBack(connection, turn.waitMs, again.attempt, std::move(again.request));
        }
        if (waiting == connection)
            return;
    }
}

void BackendHttpServer::releaseInTurn(HttpConnection *connection, const SignInThrottle::Turn &turn)
{
    HeldSignIn held = m_held.take(connection);
    m_heldOrder.removeOne(connection);
    const Place place = placeFor(connection, held.request, held.attempt.email);
    if (place == Place::Shared && !queueHasRoomFor(held.request)) {
        m_workers.signInThrottle().giveBackTurn(held.attempt, turn);
        connection->answer(queueFullAnswer(), nullptr);
        return;
    }
    m_turns.insert(connection, {held.attempt, turn});
    submit(connection, std::move(held.request), Turn::Taken, place);
}

BackendResponse BackendHttpServer::queueFullAnswer()
{
    BackendResponse busy = storageError(503, QStringLiteral("Service Unavailable"),
                                        QStringLiteral("Too many requests are waiting; try again shortly"));
    busy.setHeader("Retry-After", "1");
    return busy;
}

void BackendHttpServer::submit(HttpConnection *connection, BackendRequest request, Turn turn, Place place)
{
    // The callbacks run on a worker thread; the connection is only looked at on this server's
    // thread, where it may have closed in the meantime.
    QPointer<HttpConnection> guard(connection);
    auto done = [this, guard, connection, budget = m_budget, spoolFolder = m_spoolFolder,
                 maxHeld = m_limits.maxHeldBodyBytes](BackendResponse response) {
        std::shared_ptr<MemoryClaim> claim = keepAnswer(response, budget, spoolFolder, maxHeld);
        QMetaObject::invokeMethod(
            this, [this, guard, connection, response = std::move(response), claim = std::move(claim)] {
                if (guard)
                    answered(connection, response, claim);
            },
            Qt::QueuedConnection);
    };
    if (turn == Turn::Taken) {
        m_inProgress.insert(connection, m_workers.submitInTurn(std::move(request), std::move(done), place));
        return;
    }
    auto heldBack = [this, guard, connection](qint64 waitMs, SignInThrottle::Attempt attempt, BackendRequest held) {
        QMetaObject::invokeMethod(
            this, [this, guard, connection, waitMs, attempt = std::move(attempt), held = std::move(held)]() mutable {
                if (guard)
                    holdBack(connection, waitMs, attempt, std::move(held));
            },
            Qt::QueuedConnection);
    };
    m_inProgress.insert(connection, m_workers.submit(std::move(request), std::move(done), std::move(heldBack), place));
}

void BackendHttpServer::answered(HttpConnection *connection, const BackendResponse &response,
                                 std::shared_ptr<MemoryClaim> claim)
{
    m_inProgress.remove(connection);
    m_turns.remove(connection);
    m_ownPlaces.remove(connection);
    if (m_signUpsInProgress.remove(connection) && response.status != 200)
        m_signUpPace.giveBack(connection);
    connection->answer(response, std::move(claim));
}

void BackendHttpServer::forget(HttpConnection *connection)
{
    // Its place goes to the first newcomer waiting.
    if (m_connections.removeOne(connection))
        mayMakeRoom();
    if (m_drained && m_connections.isEmpty())
        m_drained();
    m_held.remove(connection);
    m_heldOrder.removeOne(connection);
    m_ownPlaces.remove(connection);
    m_signUpPace.forget(connection);
    m_signUpsInProgress.remove(connection);
    m_waitingForRoom.remove(connection);
    const std::optional<TakenTurn> turn = m_turns.contains(connection) ? std::optional(m_turns.take(connection)) : std::nullopt;
    // Its client will read no answer: a request still waiting for a worker is dropped, and a
    // sign-in's turn it took goes back to the next attempt.
    if (const auto ticket = m_inProgress.constFind(connection); ticket != m_inProgress.cend()) {
        if (m_workers.withdraw(ticket.value()) && turn)
            m_workers.signInThrottle().giveBackTurn(turn->attempt, turn->turn);
        m_inProgress.erase(ticket);
    }
}

void BackendHttpServer::mayMakeRoom()
{
    if (!m_waitingToAdmit.isEmpty())
        m_admitRetry.start(0);
}

void BackendHttpServer::waitForRoom(HttpConnection *connection)
{
    m_waitingForRoom.insert(connection);
    if (!m_roomCheck.isActive())
        m_roomCheck.start();
}

void BackendHttpServer::retryWaitingForRoom()
{
    // Those that find no room yet ask to wait again.
    const QSet<HttpConnection *> waiting = std::exchange(m_waitingForRoom, {});
    for (HttpConnection *connection : waiting)
        connection->retryWithRoom();
    if (m_waitingForRoom.isEmpty())
        m_roomCheck.stop();
}

qint64 BackendHttpServer::heldBytes() const { return m_budget->held(); }

qint64 BackendHttpServer::unsentBytes() const
{
    qint64 total = 0;
    for (const HttpConnection *connection : m_connections)
        total += connection->unsentBytes();
    return total;
}

void BackendHttpServer::incomingConnection(qintptr descriptor)
{
    m_nextBackoffMs = FirstAcceptBackoffMs;
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Admitted once this batch of accepts ends, so that connections arriving without pause
    // never keep the server from reading the ones it has.
    addPendingConnection(socket);
}

void BackendHttpServer::admitPending()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        // Accepted just before a stop: it is refused unread, as the system refuses newcomers now.
        if (!isListening()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Until it is admitted it is read by nobody: the system keeps what its client sends.
        socket->setReadBufferSize(1);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_waitingToAdmit.removeOne(socket))
                socket->deleteLater();
        });
        m_waitingToAdmit.append(socket);
    }
    admitWaiting();
}

void BackendHttpServer::admitWaiting()
{
    // Once stopped, nobody waits to be admitted and there is nothing to accept.
    if (!isListening())
        return;
    while (!m_waitingToAdmit.isEmpty()) {
        const Room room = m_connections.size() < m_limits.maxConnections ? Room::Made : makeRoom();
        if (room == Room::Later) {
            pauseAccepting();
            return;
        }
        QTcpSocket *socket = m_waitingToAdmit.takeFirst();
        if (room == Room::None)
            refuseConnection(socket);
        else
            m_connections.append(new HttpConnection(socket, *this));
    }
    if (!m_acceptBackoff.isActive())
        resumeAccepting();
}

void BackendHttpServer::refuseConnection(QTcpSocket *socket)
{
    BackendResponse full = storageError(503, QStringLiteral("Service Unavailable"), QStringLiteral("Too many open connections"));
    full.setHeader("Retry-After", "1");
    socket->write(HttpConnection::serialize(full, true, true));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(m_limits.bodyTimeoutMs, socket, &QTcpSocket::abort);
    socket->disconnectFromHost();
}

void BackendHttpServer::dropGoneClients()
{
    // A burst of clients that sent a request and went at once fills the queue before the server
    // has read that they went: their requests go first, unserved.
    const QList<HttpConnection *> waiting = m_inProgress.keys();
    for (HttpConnection *connection : waiting) {
        if (connection->clientHasGone()) {
            forget(connection);
            connection->close();
        }
    }
}

BackendHttpServer::Room BackendHttpServer::makeRoom()
{
    // Whatever a connection waits for (the rest of a request, its client to read an answer, its
    // next request, a sign-in's turn), an unfinished head gives way first, then the one longest
    // at its step: however fast slow clients trickle or come back, a newcomer, which sends its
    // request at once, is the last to leave. A transfer is as young as its last progress at a
    // useful pace, and gives way only once it has gone a while without any, so one whose client
    // merely pauses while clients come back faster is never cut. A request in a worker's hands
    // is never dropped, nor one the server has not read yet: a newcomer just admitted, or a
    // client that sent its next request as its answer arrived, is judged once it has been read,
    // and a newcomer that has sent nothing yet has a short grace before it counts as idle.
    const qint64 settledNsecs = qint64(m_limits.makeRoomAfterMs) * 1000 * 1000;
    const qint64 graceNsecs = qint64(m_limits.newcomerGraceMs) * 1000 * 1000;
    HttpConnection *leaving = nullptr;
    qint64 soonestNsecs = -1;
    const auto lookAgainIn = [&soonestNsecs](qint64 nsecs) {
        soonestNsecs = soonestNsecs < 0 ? nsecs : qMin(soonestNsecs, nsecs);
    };
    for (HttpConnection *connection : std::as_const(m_connections)) {
        if (m_inProgress.contains(connection))
            continue;
        if (const qint64 left = settledNsecs - connection->nsecsAtStep(); connection->isTransferring() && left > 0) {
            lookAgainIn(left);
            continue;
        }
        if (const qint64 left = graceNsecs - connection->nsecsAtStep(); connection->awaitsFirstRequest() && left > 0) {
            lookAgainIn(left);
            continue;
        }
        if (leaving && !makesRoomBefore(connection, leaving))
            continue;
        if (connection->hasUnreadRequest())
            lookAgainIn(UnreadRecheckNsecs);
        else
            leaving = connection;
    }
    if (leaving) {
        forget(leaving);
        leaving->close();
        return Room::Made;
    }
    dropGoneClients();
    if (m_connections.size() < m_limits.maxConnections)
        return Room::Made;
    if (soonestNsecs < 0)
        return Room::None;
    m_admitRetry.start(int(soonestNsecs / (1000 * 1000)) + 1);
    return Room::Later;
}

void BackendHttpServer::onAcceptError(QAbstractSocket::SocketError)
{
    // Out of descriptors (or another failure of accept): wait before trying again instead of
    // failing at once on every wake-up.
    pauseAccepting();
    if (!m_acceptBackoff.isActive()) {
        m_acceptBackoff.start(m_nextBackoffMs);
        m_nextBackoffMs = qMin(m_nextBackoffMs * 2, LongestAcceptBackoffMs);
    }
}
