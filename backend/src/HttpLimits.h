// What the backend's HTTP server allows one client: open connections, the size of a request's
// head and body, and how long a connection may stay idle or take to send a request.
#pragma once

#include <QtGlobal>

struct HttpLimits
{
    int maxConnections = 128;
    qint64 maxHeadBytes = 64 * 1024;
    qint64 maxBodyBytes = 51 * 1024 * 1024;
    // A kept-alive connection that sends nothing for this long is closed.
    int idleTimeoutMs = 60 * 1000;
    // From the first byte of a request to the end of its head.
    int headTimeoutMs = 10 * 1000;
    // The longest pause while a body is arriving.
    int bodyTimeoutMs = 30 * 1000;
};
