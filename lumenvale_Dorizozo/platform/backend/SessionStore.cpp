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

} // namespace

std::optional<Session> SessionStore::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(ownerOnly);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Session::fromStored(QJsonDocument::fromJson(file.readAll()).object());
}

bool SessionStore::save(const QString &path, const Session &session)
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
    file.write(QJsonDocument(session.toStored()).toJson(QJsonDocument::Compact));
    return file.commit();
}

void SessionStore::remove(const QString &path)
{
    QFile::remove(path);
}
