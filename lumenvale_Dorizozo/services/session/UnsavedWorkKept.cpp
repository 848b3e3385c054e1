// UnsavedWork: the typing kept for an account whose session ended without the question, stored on
// this machine in the user's own data folder (one file per account, readable by the user alone).
// A file that cannot be read is moved aside, never deleted, and the home says so.
#include "services/session/UnsavedWork.h"

#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/PrivateFile.h"
#include "services/infra/ConsoleLine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// storeKept() writes this number and readKept() accepts no other, so raising it sends files
// already on disk to moveAside() unless the reader also learns the old format.
constexpr int keptFormat = 1;

// Takes the parts instead of an Entry because that struct is private to UnsavedWork, out of reach
// for a free function. The secret mark is not written; readKept() sets it to false.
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

// The secret mark is not looked at here, so the caller has to pass the entries through keptPart()
// first.
void UnsavedWork::storeKept(const QUuid &account, const QList<Entry> &entries)
{
    QJsonArray places;
    for (const Entry &entry : entries)
        places.append(entryJson(entry.place.key, entry.place.caption, entry.typed));
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("format"), keptFormat}, {QStringLiteral("places"), places}}).toJson(QJsonDocument::Compact);
    QString error;
    if (!PrivateFile::write(keptPath(account), text, &error))
        printConsoleLine(QStringLiteral("⚠️ Unsaved typing could not be kept on this machine for the account's next sign-in: ") + error);
}

// Gives nullopt both when there is no file and when the file was refused; only the second sets
// m_unreadableKept. A file with an empty places array gives an empty list instead.
std::optional<QList<UnsavedWork::Entry>> UnsavedWork::readKept(const QUuid &account)
{
    QFile file(keptPath(account));
    if (!file.exists())
        return std::nullopt;
    const auto moveAside = [&](const QString &why) -> std::optional<QList<Entry>> {
        // Closed first because Windows does not let a file opened this way be renamed while it is
        // open.
        file.close();
        const std::optional<QString> ending = PrivateFile::setAside(file.fileName());
        printConsoleLine(QStringLiteral("⚠️ Kept unsaved typing could not be read (%1); the file is kept as %2")
                             .arg(why, QDir::toNativeSeparators(file.fileName() + ending.value_or(QString()))));
        // The folder and the ending, not the whole name: a line of a notice can hold them.
        const QString folder = QDir::toNativeSeparators(keptFolder());
        const QString unread = QStringLiteral("Typing you had not saved, kept on this computer, could not be read, so it was not brought back. ");
        m_unreadableKept = ending ? unread + QStringLiteral("The file is kept in %1, under a name ending in “%2”.").arg(folder, *ending)
                                  : unread + QStringLiteral("The file is left as it was, in %1.").arg(folder);
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly))
        return moveAside(file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject stored = document.object();
    // A missing or non-numeric format reads as 0, which differs from 1, so such a file is refused
    // as well.
    if (error.error != QJsonParseError::NoError || !document.isObject() || stored.value(QStringLiteral("format")).toInt() != keptFormat
        || !stored.value(QStringLiteral("places")).isArray())
        return moveAside(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a file of kept typing"));
    QList<Entry> entries;
    for (const QJsonValue &value : stored.value(QStringLiteral("places")).toArray()) {
        const QJsonObject place = value.toObject();
        const QString key = place.value(QStringLiteral("key")).toString();
        const QString caption = place.value(QStringLiteral("caption")).toString();
        const QJsonValue typed = place.value(QStringLiteral("typed"));
        // One bad place refuses the whole file: with three places and the second lacking its
        // caption, none is brought back.
        if (key.isEmpty() || caption.isEmpty() || isEmptyTyping(typed))
            return moveAside(QStringLiteral("a place without its key, caption or typing"));
        entries.append(Entry{Place{key, caption, false}, typed});
    }
    // Reached only after every place has passed, so a refused file is not removed; from here on
    // the returned list carries the typing.
    file.close();
    file.remove();
    return entries;
}
