#include "SlowClientCrowd.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// How many bytes a trickling client has sent, kept on its socket.
constexpr const char *SentProperty = "slowClientSent";
// Whether an answer has begun to arrive on a socket whose answers are left unread.
constexpr const char *AnswerBegunProperty = "slowClientAnswerBegun";
// Whether a client keeping a sign-in in flight has sent its first one.
constexpr const char *SendingProperty = "slowClientSending";
// The bytes of answers a client keeping a sign-in in flight has received and not yet passed.
constexpr const char *ReceivedProperty = "slowClientReceived";
// Ticks after which every client has sent a step of its own since it connected.
constexpr int SettlingTicks = 3;

} // namespace

SlowClientCrowd::SlowClientCrowd(Shape shape, quint16 port, int count, QByteArray request)
    : m_shape(shape), m_port(port), m_count(count), m_request(std::move(request))
{
    m_thread.setObjectName(QStringLiteral("SlowClientCrowd"));
    moveToThread(&m_thread);
}

SlowClientCrowd::~SlowClientCrowd()
{
    // The sockets and the timer are children of this object on the crowd's thread: they go there.
    QMetaObject::invokeMethod(this, [this] {
        for (QTcpSocket *socket : std::as_const(m_sockets))
            socket->disconnect(this);
        const QObjectList owned = children();
        qDeleteAll(owned);
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void SlowClientCrowd::start(int tickMs)
{
    m_thread.start();
    QMetaObject::invokeMethod(this, [this, tickMs] {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &SlowClientCrowd::tick);
        m_timer->start(tickMs);
        if (m_shape == Shape::AbandonedSignIns)
            return;
        for (int i = 0; i < m_count; ++i)
            open();
    }, Qt::BlockingQueuedConnection);
}

void SlowClientCrowd::open()
{
    auto *socket = new QTcpSocket(this);
    m_sockets.append(socket);
    connect(socket, &QTcpSocket::connected, this, [this, socket] { onConnected(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onClosed(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            onClosed(socket);
    });
    socket->connectToHost(QHostAddress::LocalHost, m_port);
}

void SlowClientCrowd::onConnected(QTcpSocket *socket)
{
    // A trickling client sends its first step as soon as it is connected.
    socket->setProperty(SentProperty, 0);
    if (m_shape == Shape::TricklingBodies)
        socket->write(m_request);
    if (m_shape == Shape::TricklingHeads || m_shape == Shape::TricklingBodies)
        trickleOn(socket);
    if (m_shape == Shape::UnreadAnswers) {
        // The answers stay in the system's buffers and then in the server; the first byte tells
        // that the server has served the request.
        socket->setReadBufferSize(1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (!socket->property(AnswerBegunProperty).toBool()) {
                socket->setProperty(AnswerBegunProperty, true);
                m_inPlace = ++m_answersBegun >= m_count;
            }
        });
        socket->write(m_request + m_request);
    }
    if (m_shape == Shape::SignInsInFlight) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onSignInAnswer(socket); });
        socket->write(nextSignIn());
        if (!socket->property(SendingProperty).toBool()) {
            socket->setProperty(SendingProperty, true);
            m_inPlace = ++m_clientsSending >= m_count;
        }
    }
}

QByteArray SlowClientCrowd::nextSignIn()
{
    return QByteArray(m_request).replace("{number}", QByteArray::number(m_signInsSent++ % 100000000).rightJustified(8, '0'));
}

void SlowClientCrowd::onSignInAnswer(QTcpSocket *socket)
{
    QByteArray received = socket->property(ReceivedProperty).toByteArray() + socket->readAll();
    // Every answer names its length; the next sign-in goes once one has arrived whole.
    for (qsizetype headEnd = received.indexOf("\r\n\r\n"); headEnd >= 0; headEnd = received.indexOf("\r\n\r\n")) {
        static const QByteArray lengthName = "Content-Length: ";
        const qsizetype at = received.indexOf(lengthName);
        const qsizetype length = at < 0 || at > headEnd ? 0 : received.mid(at + lengthName.size(), 12).split('\r').first().toLongLong();
        if (received.size() < headEnd + 4 + length)
            break;
        received.remove(0, headEnd + 4 + length);
        socket->write(nextSignIn());
    }
    socket->setProperty(ReceivedProperty, received);
}

void SlowClientCrowd::onClosed(QTcpSocket *socket)
{
    if (!m_sockets.removeOne(socket))
        return;
    socket->disconnect(this);
    socket->deleteLater();
    if (m_shape == Shape::AbandonedSignIns)
        return;
    ++m_reconnects;
    open();
}

void SlowClientCrowd::tick()
{
    switch (m_shape) {
    case Shape::AbandonedSignIns:
        sendSignIns();
        return;
    case Shape::UnreadAnswers:
    case Shape::SignInsInFlight:
        return;
    case Shape::TricklingHeads:
    case Shape::TricklingBodies:
        trickle();
        m_inPlace = ++m_ticks >= SettlingTicks;
        return;
    }
}

void SlowClientCrowd::trickle()
{
    for (QTcpSocket *socket : std::as_const(m_sockets)) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            trickleOn(socket);
    }
}

void SlowClientCrowd::trickleOn(QTcpSocket *socket)
{
    const int sent = socket->property(SentProperty).toInt();
    // A head never ends: the request line and headers, then more of the last header's value.
    const QByteArray step = m_shape == Shape::TricklingBodies ? QByteArray("b")
                            : sent < m_request.size()         ? m_request.mid(sent, 1)
                                                              : QByteArray("a");
    socket->write(step);
    socket->setProperty(SentProperty, sent + 1);
}

void SlowClientCrowd::sendSignIns()
{
    // All of them at once; each sign-in's client sends it and goes without waiting for the answer.
    while (m_signInsSent < m_count) {
        auto *socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, socket, [socket, request = nextSignIn()] {
            socket->write(request);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }
    m_inPlace = m_signInsSent >= m_count;
}
