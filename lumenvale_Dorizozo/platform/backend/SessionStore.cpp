/*
 * Keeps one JSON object per path, in which the session's own fields sit beside an object of device
 * proofs keyed by normalized address. Each change reads the file, alters its part and writes the
 * whole object back, so a session write must carry the proofs over and a proof write must carry
 * the session.
 */
#include "platform/backend/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QString DeviceProofsKey = QStringLiteral("device_proofs");

QJsonObject readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    // Qt also reports the owner's bits as the User bits when the owner is running the program, so
    // these are allowed; a group or other bit, as in 0644, causes the narrowing.
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(ownerOnly);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON, or a top level that is not an object, gives an empty object, just as a
    // missing file does.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeFile(const QString &path, const QJsonObject &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is narrowed before the tokens are written into it.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
    // QSaveFile replaces the old file only here, and reports an earlier failed write as false.
    return file.commit();
}

// What the file holds besides a session: the device proofs.
QJsonObject keptBeyondSession(const QString &path)
{
    const QJsonObject proofs = readFile(path).value(DeviceProofsKey).toObject();
    return proofs.isEmpty() ? QJsonObject() : QJsonObject{{DeviceProofsKey, proofs}};
}

// An address as the server compares it.
QString addressKey(const QString &email) { return email.trimmed().toLower().normalized(QString::NormalizationForm_C); }

} // namespace

std::optional<Session> SessionStore::load(const QString &path)
{
    const QJsonObject stored = readFile(path);
    if (stored.isEmpty())
        return std::nullopt;
    return Session::fromStored(stored);
}

bool SessionStore::save(const QString &path, const Session &session)
{
    QJsonObject content = session.toStored();
    const QJsonObject kept = keptBeyondSession(path);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        content.insert(it.key(), it.value());
    return writeFile(path, content);
}

void SessionStore::remove(const QString &path)
{
    const QJsonObject kept = keptBeyondSession(path);
    // With no proofs to keep, or when they cannot be written back, the whole file goes, so that
    // the session does not outlive the call.
    if (kept.isEmpty() || !writeFile(path, kept))
        QFile::remove(path);
}

QString SessionStore::deviceProof(const QString &path, const QString &email)
{
    return readFile(path).value(DeviceProofsKey).toObject().value(addressKey(email)).toString();
}

bool SessionStore::saveDeviceProof(const QString &path, const QString &email, const QString &proof)
{
    QJsonObject content = readFile(path);
    QJsonObject proofs = content.value(DeviceProofsKey).toObject();
    proofs.insert(addressKey(email), proof);
    content.insert(DeviceProofsKey, proofs);
    return writeFile(path, content);
}
