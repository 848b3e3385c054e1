// A fixture that starts the embedded backend on a temporary folder and port 0, and sends raw
// HTTP requests to it with QNetworkAccessManager, so tests see exactly what a client would.
#pragma once

#include "EmbeddedBackend.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    QJsonArray rows() const { return json().array(); }
    QJsonObject object() const { return json().object(); }
};

struct TestUser
{
    QString id;
    QString email;
    QString accessToken;
    QString refreshToken;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The body of one insert of `rows` outreach steps, each about 1 KB, titled `title` and a filler,
// so that the rows of one request are found by their title's start.
QByteArray outreachStepRows(const QByteArray &title, int rows);

class BackendFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the backend again on the same folder under other HTTP limits.
    void restartWith(const HttpLimits &limits);

    // Sends with the anonymous key as apikey; a user's token goes in Authorization.
    HttpAnswer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                    const Headers &headers = {}, const TestUser *user = nullptr, bool withApiKey = true);
    HttpAnswer get(const QString &pathAndQuery, const TestUser *user, const Headers &headers = {});
    HttpAnswer post(const QString &pathAndQuery, const QJsonValue &body, const TestUser *user, const Headers &headers = {});

    TestUser signUp(const QString &email, const QString &password = QStringLiteral("secret-pass"));
    // Writes investors straight into the database file, beside the running server.
    void addInvestors(const QList<QJsonObject> &rows);
    QString dataDir() const { return m_dir.path(); }

    static QByteArray compact(const QJsonValue &value);
    static QString percent(const QString &text);

    QTemporaryDir m_dir;
    EmbeddedBackend m_backend;
    QNetworkAccessManager m_network;
};
