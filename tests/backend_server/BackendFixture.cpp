/*
 * Starts a backend on the test's own folder and talks to it over HTTP. SetUp starts the server and
 * TearDown stops it; in between, the request helpers all end in send, which blocks in a local
 * event loop until the answer is there. Adding investors goes round HTTP and writes to the
 * database file in the same folder. A restart with other limits keeps that folder, and so the
 * accounts in it.
 */
#include "BackendFixture.h"

#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

// Compares names without regard to case, as HTTP does, and takes the first match. A missing header
// gives an empty value, which reads as 0 when turned into a number.
QByteArray HttpAnswer::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Each row carries 900 filler bytes, so the row count sets the size of the body. The title is not
// escaped, and zero rows give an empty array.
QByteArray outreachStepRows(const QByteArray &title, int rows)
{
    QByteArray body = "[";
    for (int row = 0; row < rows; ++row) {
        body += (row ? "," : "") + QByteArray(R"({"sequence_order":)") + QByteArray::number(row) + R"(,"message_title":")" + title + ' '
            + QByteArray(900, 'w') + R"("})";
    }
    return body + ']';
}

void BackendFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Set before the start, so that tests count only investors they added.
    m_backend.setDemoInvestorCount(0);
    QString error;
    ASSERT_TRUE(m_backend.start(m_dir.path(), 0, &error)) << error.toStdString();
}

void BackendFixture::TearDown() { m_backend.stop(); }

void BackendFixture::restartWith(const HttpLimits &limits)
{
    m_backend.setHttpLimits(limits);
    QString error;
    ASSERT_TRUE(m_backend.start(m_dir.path(), 0, &error)) << error.toStdString();
}

HttpAnswer BackendFixture::send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                                const Headers &headers, const TestUser *user, bool withApiKey)
{
    // Strict parsing does not repair the address, so callers must encode special characters first,
    // for instance with percent.
    QNetworkRequest request(QUrl(m_backend.url().toString() + pathAndQuery, QUrl::StrictMode));
    if (withApiKey)
        request.setRawHeader("apikey", m_backend.anonKey().toLatin1());
    if (user)
        request.setRawHeader("Authorization", "Bearer " + user->accessToken.toLatin1());
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Applied last, so a caller's header replaces one set above.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after a minute. Without an answer the status reads as 0, which fails the
    // caller's check.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return answer;
}

HttpAnswer BackendFixture::get(const QString &pathAndQuery, const TestUser *user, const Headers &headers)
{
    return send("GET", pathAndQuery, {}, headers, user);
}

HttpAnswer BackendFixture::post(const QString &pathAndQuery, const QJsonValue &body, const TestUser *user,
                                const Headers &headers)
{
    return send("POST", pathAndQuery, compact(body), headers, user);
}

TestUser BackendFixture::signUp(const QString &email, const QString &password)
{
    const HttpAnswer answer = post(QStringLiteral("/auth/v1/signup"),
                                   QJsonObject{{"email", email}, {"password", password}}, nullptr);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    const QJsonObject session = answer.object();
    return {session.value("user").toObject().value("id").toString(), email,
            session.value("access_token").toString(), session.value("refresh_token").toString()};
}

void BackendFixture::addInvestors(const QList<QJsonObject> &rows)
{
    SqliteDatabase db;
    QString error;
    ASSERT_TRUE(db.open(QDir(m_dir.path()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
    const TableInfo &table = *TableCatalogue::builtIn().table(QStringLiteral("angel_investors"));
    for (const QJsonObject &row : rows) {
        // A new writer for each row, since it is prepared for that row's keys and rows may differ
        // in theirs.
        InvestorWriter writer(db, table);
        ASSERT_TRUE(writer.prepare(row.keys(), &error)) << error.toStdString();
        ASSERT_TRUE(writer.write(row, &error)) << error.toStdString();
    }
}

// A value that is neither array nor object becomes an empty object.
QByteArray BackendFixture::compact(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QString BackendFixture::percent(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
