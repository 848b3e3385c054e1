// What the backend's HTTP server allows one client and all of them: open connections, requests
// waiting for a worker, the size of a request's head and body and of an answer, what it holds in
// memory, and how long a connection may stay idle, take to send a request, take to read an answer
// or wait for a write, and how long sign-ins wait after repeated failures.
#pragma once

#include <QtGlobal>

struct HttpLimits
{
    int maxConnections = 128;
    // Complete requests waiting for a worker, and the bytes of their bodies held in memory (a
    // body kept in a file counts nothing); beyond either a request is answered 503 (a request
    // finding the queue empty is taken whatever its size).
    int maxQueuedRequests = 100;
    qint64 maxQueuedBytes = 128 * 1024 * 1024;
    // Requests that hash a password (sign-up, sign-in, password change) wait in a queue of their
    // own, at most this many (half the connections, so the rest stay free for other work);
    // beyond, such a request is answered 503 with Retry-After. The owner's sign-in (an account
    // that carries its device proof, else one for an account that exists and is not under attack,
    // on a connection where it has not failed) waits outside this bound, one per proof or account.
    int maxQueuedHashes = 64;
    // Sign-ups: on one client connection a budget refilled one each `signUpConnectionRefillMs`,
    // and among all clients one refilled one each `signUpRefillMs`; beyond, 429 with Retry-After.
    // The budgets take the bursts of a process that signs many founders up through one connection
    // (the app's test suites do hundreds in a second), and bound a crowd to ten a second.
    int signUpsPerConnection = 1000;
    qint64 signUpConnectionRefillMs = 100;
    int signUpBudget = 1000;
    qint64 signUpRefillMs = 100;
    qint64 maxHeadBytes = 64 * 1024;
    // Header lines in one head, beyond which it is refused (431) before any line is parsed.
    int maxHeaderLines = 100;
    qint64 maxBodyBytes = 51 * 1024 * 1024;
    // The largest answer a table read may build (storage objects are capped on upload).
    qint64 maxAnswerBytes = 32 * 1024 * 1024;
    // All the bytes of bodies and answers held in memory at once: bodies being read or waiting
    // to be served, answers not yet taken by the system. Past it, bodies are not read on until
    // there is room, and answers wait in their files.
    qint64 memoryBudgetBytes = 64 * 1024 * 1024;
    // The largest body or answer held in memory; a larger one is kept in a file of the data
    // folder's temporary area (a stored object is sent from its own file).
    qint64 maxHeldBodyBytes = 256 * 1024;
    // When the server is full, a transfer (an answer being sent, or a body of which 64 KB have
    // arrived) makes room only once it has gone this long without progress; while only such
    // connections could, a newcomer waits to be admitted, so a transfer whose client pauses for
    // less is never cut however fast other clients come back.
    int makeRoomAfterMs = 500;
    // A newcomer that has sent nothing yet makes room only once it has been admitted this long,
    // so a client that connects and takes a moment to send is not cut beside crowds.
    int newcomerGraceMs = 500;
    // A kept-alive connection that sends nothing for this long is closed.
    int idleTimeoutMs = 60 * 1000;
    // From the first byte of a request to the end of its head.
    int headTimeoutMs = 10 * 1000;
    // The longest pause while a body is arriving.
    int bodyTimeoutMs = 30 * 1000;
    // The longest pause while an answer leaves: a client that stops reading is closed.
    int sendTimeoutMs = 30 * 1000;
    // At a stop, how long the answers to requests already read may take to leave; connections
    // still open then are closed.
    int stopTimeoutMs = 5 * 1000;
    // At that bound, how long answers begun (or committed and being finished) have to be
    // written whole before their connections are closed.
    int stopFlushMs = 2 * 1000;
    // How long a write waits for another one to finish before it is answered 503.
    int writeWaitMs = 5 * 60 * 1000;
    // After repeated failed sign-ins for one account, each attempt waits this long, doubling
    // with each failure up to the longest; the waiting attempt holds no worker.
    qint64 signInFirstDelayMs = 1000;
    qint64 signInLongestDelayMs = 60 * 1000;
};
