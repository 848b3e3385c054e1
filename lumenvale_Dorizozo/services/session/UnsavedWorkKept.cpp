// UnsavedWork: the typing kept for an account whose session ended without the question, stored on
// this machine in the user's own data folder (one file per account, readable by the user alone).
// A file that cannot be read is moved aside, never deleted, and the home says so.
#include "services/session/UnsavedWork.h"

#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "services/infra/ConsoleLine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr int keptFormat = 1;

QJsonObject entryJson(const QString &key, const QString &caption, const QJsonValue &typed)
{
    return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("caption"), caption}, {QStringLiteral("typed"), typed}};
}

} // namespace

QString UnsavedWork::keptFolder()
{
    return AppSettings::shared().dataDirectory() + QStringLiteral("/kept-typing");
}

QString UnsavedWork::keptPath(const QUuid &account)
{
    return keptFolder() + QLatin1Char('/') + UuidText::lower(account) + QStringLiteral(".json");
}

bool UnsavedWork::storeKept(const QUuid &account, const QList<Entry> &entries)
{
    const QString folder = keptFolder();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        printConsoleLine(QStringLiteral("⚠️ Unsaved typing of a signed-out account could not be kept on this machine: the folder %1 cannot be made")
                             .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    QJsonArray places;
    for (const Entry &entry : entries) {
        if (!entry.place.secret)
            places.append(entryJson(entry.place.key, entry.place.caption, entry.typed));
    }
    QSaveFile file(keptPath(account));
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        printConsoleLine(QStringLiteral("⚠️ Unsaved typing of a signed-out account could not be kept on this machine: ") + file.errorString());
        return false;
    }
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("format"), keptFormat}, {QStringLiteral("places"), places}}).toJson(QJsonDocument::Compact);
    if (file.write(text) != text.size() || !file.commit()) {
        printConsoleLine(QStringLiteral("⚠️ Unsaved typing of a signed-out account could not be kept on this machine: ") + file.errorString());
        return false;
    }
    return true;
}

std::optional<QList<UnsavedWork::Entry>> UnsavedWork::readKept(const QUuid &account)
{
    QFile file(keptPath(account));
    if (!file.exists())
        return std::nullopt;
    const auto moveAside = [&](const QString &why) -> std::optional<QList<Entry>> {
        const QString aside = file.fileName() + QStringLiteral(".unreadable");
        QFile::remove(aside);
        file.close();
        const bool moved = QFile::rename(file.fileName(), aside);
        printConsoleLine(QStringLiteral("⚠️ Kept unsaved typing could not be read (%1); it was %2 %3")
                             .arg(why, moved ? QStringLiteral("moved to") : QStringLiteral("left in"),
                                  QDir::toNativeSeparators(moved ? aside : file.fileName())));
        m_unreadableKept = QStringLiteral("Your unsaved typing kept on this computer could not be read, so it is not shown again. The file is kept "
                                          "in %1.")
                               .arg(QDir::toNativeSeparators(moved ? aside : file.fileName()));
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly))
        return moveAside(file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject stored = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() || stored.value(QStringLiteral("format")).toInt() != keptFormat
        || !stored.value(QStringLiteral("places")).isArray())
        return moveAside(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a file of kept typing"));
    QList<Entry> entries;
    for (const QJsonValue &value : stored.value(QStringLiteral("places")).toArray()) {
        const QJsonObject place = value.toObject();
        const QString key = place.value(QStringLiteral("key")).toString();
        const QString caption = place.value(QStringLiteral("caption")).toString();
        const QJsonValue typed = place.value(QStringLiteral("typed"));
        if (key.isEmpty() || caption.isEmpty() || isEmptyTyping(typed))
            return moveAside(QStringLiteral("a place without its key, caption or typing"));
        entries.append(Entry{Place{key, caption, false}, typed});
    }
    file.close();
    file.remove();
    return entries;
}
