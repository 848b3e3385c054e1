// ProfileDocument: the unsaved edits kept for an account whose session ended unasked, stored on
// this machine in the user's own data folder (one file per account, readable by the user alone,
// naming the account by its id and e-mail), so that a quit from the sign-in screen keeps them for
// the account's next sign-in. A file that does not read as the account's kept edits is moved
// aside, never deleted, and the founder is told where it is.
#include "services/profile/ProfileDocument.h"

#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/PrivateFile.h"
#include "services/infra/ConsoleLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// What a file of kept edits says of its shape; a file without it is of the first one.
constexpr int keptEditsFormat = 1;

QString keptEditsFolder()
{
    return AppSettings::shared().dataDirectory() + QStringLiteral("/kept-edits");
}

QString keptEditsFileName(const QUuid &userId)
{
    return UuidText::lower(userId) + QStringLiteral(".json");
}

QString keptEditsPath(const QUuid &userId)
{
    return keptEditsFolder() + QLatin1Char('/') + keptEditsFileName(userId);
}

QJsonArray stepsJson(const QList<OutreachSequenceItem> &steps, const QUuid &userId)
{
    QJsonArray rows;
    for (const OutreachSequenceItem &step : steps)
        rows.append(OutreachSequenceItemDB{step.id, userId, step.sequenceOrder, step.title, encodeMessageBlocks(step.blocks), step.delayDays}.toJson());
    return rows;
}

// The steps of a list of this account's rows; nothing for any other value.
std::optional<QList<OutreachSequenceItem>> stepsFrom(const QJsonValue &value, const QUuid &userId)
{
    if (!value.isArray())
        return std::nullopt;
    QList<OutreachSequenceItem> steps;
    for (const QJsonValue &row : value.toArray()) {
        if (!row.isObject())
            return std::nullopt;
        const Decoded<OutreachSequenceItemDB> read = OutreachSequenceItemDB::fromJson(row.toObject());
        if (!read || read->userId != userId)
            return std::nullopt;
        steps.append(OutreachSequenceItem{read->id, read->sequenceOrder, read->messageTitle, decodeMessageBlocks(read->messageBlocks),
                                          read->delayDays.value_or(ProfileDocument::defaultDelayDays)});
    }
    return steps;
}

QJsonObject copyJson(const ProfileCopy &copy, const QUuid &userId)
{
    return QJsonObject{{QStringLiteral("row"), copy.row ? QJsonValue(copy.row->toProfile().toJson()) : QJsonValue()},
                       {QStringLiteral("steps"), stepsJson(copy.steps, userId)}};
}

// A file that does not read as kept edits goes aside, under a name no later run reads as kept
// edits, and is never deleted: the words say where it is (its folder, and the ending added to
// its name, which a line of the notice can hold).
QString setAside(const QString &path)
{
    const std::optional<QString> ending = PrivateFile::setAside(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    printConsoleLine(QStringLiteral("⚠️ Kept unsaved edits could not be read; the file is kept as ") + QDir::toNativeSeparators(path + ending.value_or(QString())));
    const QString unread = QStringLiteral("Unsaved changes kept on this machine could not be read, so they were not brought back. ");
    if (!ending)
        return unread + QStringLiteral("The file is left as it was, in %1.").arg(folder);
    return unread + QStringLiteral("The file is kept in %1, under a name ending in “%2”.").arg(folder, *ending);
}

// "a@example.com", "a@example.com and b@example.com", with "an account that signed out" for
// edits stored without their account's e-mail.
QString accountNames(QStringList emails)
{
    const qsizetype unnamed = emails.removeAll(QString());
    emails.sort();
    if (unnamed > 0)
        emails.append(emails.isEmpty() ? QStringLiteral("an account that signed out") : QStringLiteral("another account that signed out"));
    if (emails.size() == 1)
        return emails.constFirst();
    const QString last = emails.takeLast();
    return emails.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

std::optional<ProfileCopy> ProfileDocument::copyFrom(const QJsonValue &value, const QUuid &userId)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ProfileCopy copy;
    const QJsonValue row = object.value(QStringLiteral("row"));
    if (row.isObject()) {
        const Decoded<Profile> read = Profile::fromJson(row.toObject());
        if (!read || read->userId != userId)
            return std::nullopt;
        copy.row = editableCopyOf(read.value());
    } else if (!row.isNull()) {
        return std::nullopt;
    }
    const std::optional<QList<OutreachSequenceItem>> steps = stepsFrom(object.value(QStringLiteral("steps")), userId);
    if (!steps)
        return std::nullopt;
    copy.steps = *steps;
    return copy;
}

bool ProfileDocument::storeKeptEdits(const QUuid &userId, const KeptEdits &kept)
{
    const QJsonObject stored{{QStringLiteral("format"), keptEditsFormat},
                             {QStringLiteral("user_id"), UuidText::lower(userId)},
                             {QStringLiteral("email"), kept.email},
                             {QStringLiteral("working"), copyJson(kept.working, userId)},
                             {QStringLiteral("base"), copyJson(kept.base, userId)},
                             {QStringLiteral("sequence_loaded"), kept.sequenceLoaded},
                             {QStringLiteral("stand_in_steps"), stepsJson(kept.standInSteps, userId)}};
    QString error;
    if (!PrivateFile::write(keptEditsPath(userId), QJsonDocument(stored).toJson(QJsonDocument::Compact), &error)) {
        printConsoleLine(QStringLiteral("⚠️ Unsaved profile and campaign edits could not be kept on this machine for the account's next sign-in: ") + error);
        return false;
    }
    return true;
}

ProfileDocument::KeptFile ProfileDocument::readKeptEdits(const QUuid &userId)
{
    const QString path = keptEditsPath(userId);
    QFile file(path);
    if (!file.exists())
        return {};
    QJsonParseError parsing{};
    const QJsonDocument document = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parsing) : QJsonDocument();
    file.close();
    const QJsonObject stored = document.object();
    const QJsonValue format = stored.value(QStringLiteral("format"));
    const QJsonValue account = stored.value(QStringLiteral("user_id"));
    const QJsonValue email = stored.value(QStringLiteral("email"));
    const QJsonValue sequenceLoaded = stored.value(QStringLiteral("sequence_loaded"));
    const bool ours = document.isObject() && parsing.error == QJsonParseError::NoError
                      && (format.isUndefined() || format == QJsonValue(keptEditsFormat))
                      && (account.isUndefined() || UuidText::parse(account.toString()) == userId) && (email.isUndefined() || email.isString())
                      && sequenceLoaded.isBool();
    const std::optional<ProfileCopy> working = ours ? copyFrom(stored.value(QStringLiteral("working")), userId) : std::nullopt;
    const std::optional<ProfileCopy> base = ours ? copyFrom(stored.value(QStringLiteral("base")), userId) : std::nullopt;
    const std::optional<QList<OutreachSequenceItem>> standIns = ours ? stepsFrom(stored.value(QStringLiteral("stand_in_steps")), userId) : std::nullopt;
    if (!working || !base || !standIns)
        return {std::nullopt, setAside(path)};
    return {KeptEdits{*working, *base, sequenceLoaded.toBool(), *standIns, email.toString()}, {}};
}

void ProfileDocument::removeKeptEdits(const QUuid &userId)
{
    QFile::remove(keptEditsPath(userId));
}

ProfileDocument::KeptEditsNotice ProfileDocument::keptEditsNotice()
{
    QHash<QUuid, QString> accounts;
    for (auto kept = m_keptEdits.cbegin(); kept != m_keptEdits.cend(); ++kept)
        accounts.insert(kept.key(), kept->email);
    const QDir folder(keptEditsFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const std::optional<QUuid> userId = UuidText::parse(QFileInfo(name).completeBaseName());
        const bool named = userId && keptEditsFileName(*userId) == name;
        if (named && accounts.contains(*userId))
            continue;
        const KeptFile stored = named ? readKeptEdits(*userId) : KeptFile{std::nullopt, setAside(folder.filePath(name))};
        if (stored.kept)
            accounts.insert(*userId, stored.kept->email);
        if (!stored.unreadable.isEmpty() && !m_unreadableKept.contains(stored.unreadable))
            m_unreadableKept.append(stored.unreadable);
    }
    QStringList words;
    if (!accounts.isEmpty())
        words.append(QStringLiteral("Your unsaved profile and campaign changes are kept for %1: sign in to save them.").arg(accountNames(accounts.values())));
    words.append(m_unreadableKept);
    return {words.join(QLatin1Char(' ')), !m_unreadableKept.isEmpty()};
}
