// Storage: uploads and downloads under the caller's own folder, upsert, listing, removal,
// public reads of the public bucket, and refusal of other folders and unsafe paths.
#include "BackendFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

class StorageTest : public BackendFixture
{
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        alice = signUp(QStringLiteral("alice@example.com"));
        bob = signUp(QStringLiteral("bob@example.com"));
    }

    QString own(const TestUser &user, const QString &bucket, const QString &name) const
    {
        return "/storage/v1/object/" + bucket + "/" + user.id + "/" + name;
    }

    TestUser alice;
    TestUser bob;
};

TEST_F(StorageTest, UploadDownloadUpsertListAndRemove)
{
    const QString path = own(alice, "pitch-decks", "deck.pdf");
    const Headers pdf{{"Content-Type", "application/pdf"}, {"cache-control", "3600"}};
    const HttpAnswer uploaded = send("POST", path, "%PDF-1 first", pdf, &alice);
    ASSERT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
    EXPECT_EQ(uploaded.object().value("Key").toString(), "pitch-decks/" + alice.id + "/deck.pdf");

    EXPECT_EQ(send("POST", path, "%PDF-1 second", pdf, &alice).status, 409);
    Headers upsert = pdf;
    upsert.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
    EXPECT_EQ(send("POST", path, "%PDF-1 second", upsert, &alice).status, 200);

    const HttpAnswer downloaded = get(path, &alice);
    EXPECT_EQ(downloaded.status, 200);
    EXPECT_EQ(downloaded.body, "%PDF-1 second");
    EXPECT_EQ(downloaded.header("Content-Type"), "application/pdf");
    EXPECT_EQ(downloaded.header("Cache-Control"), "max-age=3600");

    ASSERT_EQ(send("POST", own(alice, "pitch-decks", "old/slides.pdf"), "x", pdf, &alice).status, 200);
    const HttpAnswer listed = post("/storage/v1/object/list/pitch-decks", QJsonObject{{"prefix", alice.id}}, &alice);
    ASSERT_EQ(listed.status, 200);
    QStringList entries;
    for (const QJsonValue &entry : listed.rows())
        entries.append(entry.toObject().value("name").toString());
    EXPECT_EQ(entries, QStringList({"deck.pdf", "old"}));
    EXPECT_EQ(post("/storage/v1/object/list/pitch-decks", QJsonObject{{"prefix", alice.id}}, &bob).rows().size(), 0);

    EXPECT_EQ(send("DELETE", path, {}, {}, &alice).status, 200);
    EXPECT_EQ(get(path, &alice).status, 404);
}

TEST_F(StorageTest, OtherFoldersAndUnsafePathsAreRefused)
{
    const QString alicePath = own(alice, "pitch-decks", "deck.pdf");
    ASSERT_EQ(send("POST", alicePath, "secret deck", {}, &alice).status, 200);
    EXPECT_EQ(get(alicePath, &bob).status, 403);
    EXPECT_EQ(send("POST", alicePath, "overwrite", {{"x-upsert", "true"}}, &bob).status, 403);
    EXPECT_EQ(send("DELETE", alicePath, {}, {}, &bob).status, 403);
    EXPECT_EQ(send("POST", own(alice, "pitch-decks", "new.pdf"), "planted", {}, &bob).status, 403);
    EXPECT_EQ(send("POST", alicePath, "anonymous", {}, nullptr).status, 403);
    EXPECT_EQ(get(alicePath, &alice).body, "secret deck");

    const QStringList unsafe = {
        "/storage/v1/object/pitch-decks/" + bob.id + "/..%2F" + alice.id + "%2Fdeck.pdf",
        "/storage/v1/object/pitch-decks/" + bob.id + "/a%5Cb.pdf",
        "/storage/v1/object/pitch-decks/" + bob.id + "/a%0Ab.pdf",
        "/storage/v1/object/pitch-decks/" + bob.id + "//double.pdf",
        "/storage/v1/object/..%2Fjwt-secret/" + bob.id + "/x",
    };
    for (const QString &path : unsafe)
        EXPECT_EQ(send("POST", path, "x", {}, &bob).status, 400) << path.toStdString();
}

TEST_F(StorageTest, PublicBucketIsReadableWithoutSession)
{
    const QString picture = own(alice, "investor-profile-pictures", "face.jpg");
    ASSERT_EQ(send("POST", picture, "jpeg bytes", {{"Content-Type", "image/jpeg"}}, &alice).status, 200);
    const QString publicPath = "/storage/v1/object/public/investor-profile-pictures/" + alice.id + "/face.jpg";
    const HttpAnswer read = send("GET", publicPath, {}, {}, nullptr, false);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "jpeg bytes");

    ASSERT_EQ(send("POST", own(alice, "pitch-decks", "deck.pdf"), "private", {}, &alice).status, 200);
    EXPECT_NE(send("GET", "/storage/v1/object/public/pitch-decks/" + alice.id + "/deck.pdf", {}, {}, nullptr, false).status, 200);
    EXPECT_NE(send("POST", publicPath, "x", {}, &alice).status, 200);
}

TEST_F(StorageTest, OversizeUploadIsRefused)
{
    const QByteArray huge(50 * 1024 * 1024 + 1, 'x');
    EXPECT_EQ(send("POST", own(alice, "pitch-decks", "huge.bin"), huge, {}, &alice).status, 413);
    EXPECT_EQ(get(own(alice, "pitch-decks", "huge.bin"), &alice).status, 404);
}

TEST_F(StorageTest, HugeDeclaredBodyIsRefusedBeforeItIsRead)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_backend.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("POST /storage/v1/object/pitch-decks/" + alice.id.toLatin1() + "/huge.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "apikey: " + m_backend.anonKey().toLatin1() + "\r\nAuthorization: Bearer " + alice.accessToken.toLatin1()
                 + "\r\nContent-Length: 4000000000\r\n\r\nfirst bytes");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
    EXPECT_EQ(get(own(alice, "pitch-decks", "huge.bin"), &alice).status, 404);
}

TEST_F(StorageTest, MultipartUploadStoresTheFilePart)
{
    const QByteArray form = "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"face.png\"\r\nContent-Type: image/png\r\n\r\n"
                            "png bytes\r\n--XyZ--\r\n";
    const QString path = own(alice, "investor-profile-pictures", "face.png");
    ASSERT_EQ(send("POST", path, form, {{"Content-Type", "multipart/form-data; boundary=XyZ"}}, &alice).status, 200);
    const HttpAnswer stored = get(path, &alice);
    EXPECT_EQ(stored.body, "png bytes");
    EXPECT_EQ(stored.header("Content-Type"), "image/png");
}

TEST_F(StorageTest, PartMediaTypeCannotAddResponseHeaders)
{
    const QList<QPair<QByteArray, QByteArray>> partTypes = {
        {"text/plain\nSet-Cookie: session=stolen", "text/plain"},
        {"text/plain\r\nSet-Cookie: session=stolen", "text/plain"},
        {"text/plain; Set-Cookie: session=stolen", "application/octet-stream"},
        {"not a type", "application/octet-stream"},
        {"image/png; charset=binary", "image/png; charset=binary"},
    };
    for (const auto &[partType, served] : partTypes) {
        const QByteArray form = "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"page.html\"\r\nContent-Type: "
                                + partType + "\r\n\r\n<script>alert(1)</script>\r\n--XyZ--\r\n";
        const QString path = own(alice, "pitch-decks", "page.html");
        ASSERT_EQ(send("POST", path, form, {{"Content-Type", "multipart/form-data; boundary=XyZ"}, {"x-upsert", "true"}}, &alice).status, 200);
        const HttpAnswer stored = get(path, &alice);
        EXPECT_EQ(stored.header("Content-Type"), served) << partType.toStdString();
        EXPECT_TRUE(stored.header("Set-Cookie").isEmpty()) << partType.toStdString();
        EXPECT_EQ(stored.header("X-Content-Type-Options"), "nosniff");
    }
}

TEST_F(StorageTest, OnlyTheHostedBucketsExist)
{
    for (const QString &bucket : {QStringLiteral("made-up"), QStringLiteral("pitch-decks-2"), QStringLiteral("Pitch-Decks")}) {
        const HttpAnswer upload = send("POST", own(alice, bucket, "x.pdf"), "x", {}, &alice);
        EXPECT_EQ(upload.status, 400) << bucket.toStdString();
        EXPECT_EQ(upload.object().value("message").toString(), "Bucket not found");
        EXPECT_EQ(post("/storage/v1/object/list/" + bucket, QJsonObject{{"prefix", alice.id}}, &alice).status, 400);
        EXPECT_FALSE(QFileInfo::exists(dataDir() + "/storage/" + bucket)) << bucket.toStdString();
    }
}

TEST_F(StorageTest, DataFilesAndFoldersAreOwnerOnly)
{
    ASSERT_EQ(send("POST", own(alice, "pitch-decks", "deep/deck.pdf"), "deck", {}, &alice).status, 200);
    ASSERT_EQ(post("/auth/v1/recover", QJsonObject{{"email", "alice@example.com"}}, nullptr).status, 200);
    const QDir data(dataDir());
    const QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner;
    const QFileDevice::Permissions anyone = ownerFolder | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &file : {QStringLiteral("backend.sqlite"), QStringLiteral("backend.sqlite-wal"), QStringLiteral("backend.sqlite-shm"),
                                "storage/pitch-decks/" + alice.id + "/deep/deck.pdf"})
        EXPECT_EQ(QFile::permissions(data.filePath(file)) & anyone, ownerFile) << file.toStdString();
    for (const QString &folder : {QStringLiteral("storage"), QStringLiteral("storage/pitch-decks"), QStringLiteral("outbox"),
                                  "storage/pitch-decks/" + alice.id + "/deep"})
        EXPECT_EQ(QFile::permissions(data.filePath(folder)) & anyone, ownerFolder) << folder.toStdString();
    const QDir outbox(data.filePath(QStringLiteral("outbox")));
    for (const QString &message : outbox.entryList(QDir::Files))
        EXPECT_EQ(QFile::permissions(outbox.filePath(message)) & anyone, ownerFile) << message.toStdString();
}

TEST_F(StorageTest, NamesTheFileSystemCannotHoldAreRefusedWithAMessage)
{
    struct Case
    {
        const char *label;
        QString first;
        QString second;
        int status;
    };
    const QList<Case> cases = {
        {"a part over 255 bytes", {}, QString(300, 'x') + ".pdf", 400},
        {"an object where a folder is needed", "f", "f/g", 409},
        {"a folder where the object would go", "d/e", "d", 409},
    };
    for (const Case &test : cases) {
        if (!test.first.isEmpty()) {
            ASSERT_EQ(send("POST", own(alice, "pitch-decks", test.first), "first", {}, &alice).status, 200) << test.label;
        }
        const HttpAnswer refused = send("POST", own(alice, "pitch-decks", test.second), "second", {}, &alice);
        EXPECT_EQ(refused.status, test.status) << test.label << ": " << refused.body.toStdString();
        EXPECT_FALSE(refused.object().value("message").toString().isEmpty()) << test.label;
        EXPECT_EQ(get(own(alice, "pitch-decks", test.second), &alice).status, 404) << test.label;
    }
}

TEST_F(StorageTest, UploadsRacingForOneNameKeepFileAndRowTogether)
{
    constexpr int Racers = 8;
    // Sends every upload at once and waits for all of their answers.
    const auto race = [this](bool upsert) {
        std::vector<QNetworkReply *> replies;
        for (int i = 0; i < Racers; ++i) {
            QNetworkRequest request(QUrl(m_backend.url().toString() + own(alice, "pitch-decks", "race.bin")));
            request.setRawHeader("apikey", m_backend.anonKey().toLatin1());
            request.setRawHeader("Authorization", "Bearer " + alice.accessToken.toLatin1());
            request.setRawHeader("Content-Type", "application/x-racer-" + QByteArray::number(i));
            if (upsert)
                request.setRawHeader("x-upsert", "true");
            replies.push_back(m_network.post(request, QByteArray(1000 * (i + 1), char('a' + i))));
        }
        QList<int> statuses;
        for (QNetworkReply *reply : replies) {
            EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000));
            statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            reply->deleteLater();
        }
        return statuses;
    };
    const QList<int> created = race(false);
    EXPECT_EQ(created.count(200), 1) << "one upload creates the object";
    EXPECT_EQ(created.count(409), Racers - 1);

    race(true);
    const HttpAnswer stored = get(own(alice, "pitch-decks", "race.bin"), &alice);
    ASSERT_EQ(stored.status, 200);
    const int winner = stored.body.at(0) - 'a';
    EXPECT_EQ(stored.body.size(), 1000 * (winner + 1));
    EXPECT_EQ(stored.header("Content-Type"), "application/x-racer-" + QByteArray::number(winner));
    const HttpAnswer listed = post("/storage/v1/object/list/pitch-decks", QJsonObject{{"prefix", alice.id}}, &alice);
    ASSERT_EQ(listed.rows().size(), 1);
    EXPECT_EQ(listed.rows().first().toObject().value("metadata").toObject().value("size").toInt(), stored.body.size());
}
