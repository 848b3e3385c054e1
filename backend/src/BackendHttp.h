// The request and answer that the backend's handlers exchange, independent of the HTTP server,
// plus the error answers in the hosted service's JSON shapes (REST, auth and storage).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class MemoryClaim;
class SpoolFile;

struct BackendRequest
{
    QByteArray method;
    QString path;                             // percent-decoded
    QList<QPair<QString, QString>> query;     // decoded, in order, duplicates kept
    QHash<QByteArray, QByteArray> headers;    // names in lower case
    QByteArray body;                          // empty while bodyFile holds it
    // The body when it was too large to hold in memory.
    std::shared_ptr<SpoolFile> bodyFile;
    // The memory budget's bytes for the body held in memory, given back when the request goes.
    std::shared_ptr<MemoryClaim> bodyClaim;
    QString client;                           // the peer's address
    // The client connection it came on (its address and the server's number for it): every
    // local client has the same address, so sign-in attempts are told apart by connection.
    QString connection;

    qint64 bodySize() const;
    // What the body holds of memory: nothing while it is in its file.
    qint64 bodyBytesInMemory() const { return bodyFile ? 0 : body.size(); }
    // Brings a body kept in a file into memory; false when the file cannot be read.
    bool loadBody();
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const;
    // The Prefer header's entries, e.g. "return" -> "representation", "count" -> "exact".
    QHash<QString, QString> preferences() const;
};

struct BackendResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The body to send from a file instead (a stored object, or an answer too large to hold).
    std::shared_ptr<SpoolFile> bodyFile;

    qint64 bodySize() const;
    void setHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
    static BackendResponse json(int status, const QByteArray &body);
    static BackendResponse json(int status, const QJsonObject &object);
    static BackendResponse empty(int status);
};

// A REST error: {"message", "code", "details", "hint"}, as the hosted REST service writes them.
struct ApiError
{
    int status = 400;
    QString code;
    QString message;
    QString details;
    QString hint;

    bool isSet() const { return !message.isEmpty(); }
    BackendResponse toResponse() const;

    static ApiError badRequest(const QString &code, const QString &message, const QString &details = {});
    static ApiError unknownColumn(const QString &table, const QString &column);
    static ApiError unauthorized(const QString &message);
    static ApiError forbiddenRow(const QString &table);
    // A failed statement: 400 where the request asked for more than SQLite takes (a LIKE
    // pattern too complex, an expression tree too deep, too many values), else 500.
    static ApiError databaseFailure(const QString &message);
};

// Auth errors: {"error", "error_description", "msg", "code"} like the hosted auth service.
BackendResponse authError(int status, const QString &error, const QString &description);
// Storage errors: {"statusCode", "error", "message"}.
BackendResponse storageError(int status, const QString &error, const QString &message);
