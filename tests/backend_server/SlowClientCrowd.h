// A crowd of clients that hold a server's connections without being served: each of them sends
// a head or a body one byte at a time, asks for answers it never reads, sends sign-ins and goes,
// or keeps a sign-in in flight, sending the next as soon as one is answered. It runs on a thread
// of its own, so that it keeps going while the test's thread waits for an answer, and a client
// the server closes connects again at once.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>

class QTcpSocket;

class SlowClientCrowd : public QObject
{
public:
    enum class Shape { TricklingHeads, TricklingBodies, UnreadAnswers, AbandonedSignIns, SignInsInFlight };

    // `count` clients of the shape (abandoned sign-ins: how many are sent, all on the first tick).
    // `request` is the start of the head that trickles, the head a trickling body follows, the
    // request whose answers are left unread (sent twice), or the sign-in ("{number}" in it stands
    // for its number, eight digits, so the body keeps its length).
    SlowClientCrowd(Shape shape, quint16 port, int count, QByteArray request);
    ~SlowClientCrowd() override;

    // Starts the crowd on its thread, one step every `tickMs`.
    void start(int tickMs);
    // Whether the crowd holds the server: its clients have sent a few steps, every sign-in is sent
    // (in flight: every client has sent one), or answers have begun to arrive on as many
    // connections as the crowd has clients.
    bool isInPlace() const { return m_inPlace.load(); }
    // Connections the crowd opened again after the server closed them.
    int reconnects() const { return m_reconnects.load(); }

private:
    void open();
    void onConnected(QTcpSocket *socket);
    void onClosed(QTcpSocket *socket);
    void tick();
    void trickle();
    // Sends the next byte of a trickling client's head or body.
    void trickleOn(QTcpSocket *socket);
    void sendSignIns();
    // The sign-in numbered next.
    QByteArray nextSignIn();
    // Reads what a client keeping a sign-in in flight received, and sends the next once one is answered.
    void onSignInAnswer(QTcpSocket *socket);

    Shape m_shape;
    quint16 m_port;
    int m_count;
    QByteArray m_request;
    QThread m_thread;
    QTimer *m_timer = nullptr;
    QList<QTcpSocket *> m_sockets;
    int m_signInsSent = 0;
    int m_answersBegun = 0;
    int m_clientsSending = 0;
    int m_ticks = 0;
    std::atomic<bool> m_inPlace = false;
    std::atomic<int> m_reconnects = 0;
};
