// One HTTP exchange with the backend as the client sends and receives it, before the
// client adds its key, token and time-out.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

struct BackendHttpRequest
{
    QByteArray method;
    QString path;                                   // below the base URL, already percent-encoded
    QList<std::pair<QString, QString>> query;       // names and values before percent-encoding
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool withSession = true;                        // send the session's token, else the anon key

    // "a=1&b=x%2Cy": every character but the unreserved ones percent-encoded.
    QByteArray encodedQuery() const;
    // A path segment with every character but the unreserved ones percent-encoded.
    static QString encodedSegment(const QString &segment);
    // A request whose body is the compact JSON text of body, labelled as JSON.
    static BackendHttpRequest json(QByteArray method, QString path, const QJsonObject &body);
};

struct BackendHttpResponse
{
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The header's value (names compared without case), empty when absent.
    QByteArray header(const QByteArray &name) const;
};
