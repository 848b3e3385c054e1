#include "features/pitchdeck/PitchDeckStorage.h"

#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace {

UploadOptions pitchDeckUploadOptions(const QString &contentType)
{
    UploadOptions options;
    options.contentType = contentType;
    options.upsert = true;
    options.cacheControl = QStringLiteral("3600");
    return options;
}

QDateTime pitchDeckEntryTime(const QJsonObject &entry)
{
    const QString text = entry.value(QStringLiteral("updated_at")).toString(entry.value(QStringLiteral("created_at")).toString());
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

PitchDeckStorage::PitchDeckStorage(QPointer<BackendClient> client)
    : m_client(std::move(client))
{
}

PitchDeckStorage PitchDeckStorage::ofSignedInUser()
{
    return PitchDeckStorage(SessionServices::currentSession().supabase());
}

QString PitchDeckStorage::userFolder(const QUuid &userId)
{
    return UuidText::lower(userId);
}

QString PitchDeckStorage::slidesFolderName(const QDateTime &localTime)
{
    return slidesFolderPrefix + localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QString PitchDeckStorage::slideFileName(int slideNumber)
{
    return QStringLiteral("slide_%1.png").arg(slideNumber, 3, 10, QLatin1Char('0'));
}

std::optional<int> PitchDeckStorage::slideNumberOfFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^slide_(\\d+)\\.png$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

PitchDeckStorage::DeckLookup PitchDeckStorage::newestDeck(const QJsonArray &entries)
{
    DeckLookup lookup;
    QDateTime newestTime;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("name")).toString();
        lookup.entryNames.append(name);
        // Folders carry no id; only objects can be decks.
        if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || entry.value(QStringLiteral("id")).isNull())
            continue;
        const QDateTime time = pitchDeckEntryTime(entry);
        const bool newer = !lookup.deckName || time > newestTime || (time == newestTime && name > *lookup.deckName);
        if (newer) {
            lookup.deckName = name;
            newestTime = time;
        }
    }
    return lookup;
}

std::optional<QString> PitchDeckStorage::newestSlidesFolder(const QJsonArray &entries)
{
    std::optional<QString> newest;
    for (const QJsonValue &value : entries) {
        const QString name = value.toObject().value(QStringLiteral("name")).toString();
        if (name.startsWith(slidesFolderPrefix) && (!newest || name > *newest))
            newest = name;
    }
    return newest;
}

QStringList PitchDeckStorage::slideImageNames(const QJsonArray &entries)
{
    QStringList names;
    for (const QJsonValue &value : entries) {
        const QString name = value.toObject().value(QStringLiteral("name")).toString();
        if (name.startsWith(QLatin1String("slide_")) && name.endsWith(QLatin1String(".png")))
            names.append(name);
    }
    names.sort();
    return names;
}

QString PitchDeckStorage::connectionEndedText()
{
    return connectionEnded.text();
}

QCoro::Task<BackendResult<QJsonArray>> PitchDeckStorage::list(QString folder) const
{
    if (!m_client)
        co_return BackendError::network(connectionEndedText());
    co_return co_await m_client->storage().list(bucket, folder);
}

QCoro::Task<BackendResult<PitchDeckStorage::DeckLookup>> PitchDeckStorage::findDeck(QUuid userId) const
{
    const BackendResult<QJsonArray> listed = co_await list(userFolder(userId));
    if (!listed)
        co_return listed.error();
    co_return newestDeck(listed.value());
}

QCoro::Task<BackendResult<QByteArray>> PitchDeckStorage::download(QString path) const
{
    if (!m_client)
        co_return BackendError::network(connectionEndedText());
    co_return co_await m_client->storage().download(bucket, path);
}

QCoro::Task<BackendResult<QString>> PitchDeckStorage::uploadDeck(QUuid userId, QString fileName, QByteArray pdf) const
{
    const QString path = userFolder(userId) + QLatin1Char('/') + fileName;
    if (!m_client)
        co_return BackendError::network(connectionEndedText());
    const auto uploaded = co_await m_client->storage().upload(bucket, path, pdf, pitchDeckUploadOptions(QStringLiteral("application/pdf")));
    if (!uploaded)
        co_return uploaded.error();
    co_return path;
}

QCoro::Task<BackendResult<QString>> PitchDeckStorage::uploadSlide(QString slidesFolderPath, int slideNumber, QByteArray png) const
{
    const QString path = slidesFolderPath + QLatin1Char('/') + slideFileName(slideNumber);
    if (!m_client)
        co_return BackendError::network(connectionEndedText());
    const auto uploaded = co_await m_client->storage().upload(bucket, path, png, pitchDeckUploadOptions(QStringLiteral("image/png")));
    if (!uploaded)
        co_return uploaded.error();
    co_return path;
}
