// ProfileDocument: the unsaved edits kept for an account whose session ended unasked, stored on
// this machine in the user's own data folder (one file per account, readable by the user alone),
// so that a quit from the sign-in screen keeps them for the account's next sign-in.
#include "services/profile/ProfileDocument.h"

#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "services/infra/ConsoleLine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

QString keptEditsFolder()
{
    return AppSettings::shared().dataDirectory() + QStringLiteral("/kept-edits");
}

QString keptEditsPath(const QUuid &userId)
{
    return keptEditsFolder() + QLatin1Char('/') + UuidText::lower(userId) + QStringLiteral(".json");
}

QJsonArray stepsJson(const QList<OutreachSequenceItem> &steps, const QUuid &userId)
{
    QJsonArray rows;
    for (const OutreachSequenceItem &step : steps)
        rows.append(OutreachSequenceItemDB{step.id, userId, step.sequenceOrder, step.title, encodeMessageBlocks(step.blocks), step.delayDays}.toJson());
    return rows;
}

std::optional<QList<OutreachSequenceItem>> stepsFrom(const QJsonValue &value)
{
    QList<OutreachSequenceItem> steps;
    for (const QJsonValue &row : value.toArray()) {
        const Decoded<OutreachSequenceItemDB> read = OutreachSequenceItemDB::fromJson(row.toObject());
        if (!read)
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

} // namespace

std::optional<ProfileCopy> ProfileDocument::copyFrom(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    ProfileCopy copy;
    if (object.value(QStringLiteral("row")).isObject()) {
        const Decoded<Profile> row = Profile::fromJson(object.value(QStringLiteral("row")).toObject());
        if (!row)
            return std::nullopt;
        copy.row = editableCopyOf(row.value());
    }
    const std::optional<QList<OutreachSequenceItem>> steps = stepsFrom(object.value(QStringLiteral("steps")));
    if (!steps)
        return std::nullopt;
    copy.steps = *steps;
    return copy;
}

bool ProfileDocument::storeKeptEdits(const QUuid &userId, const KeptEdits &kept)
{
    const QString folder = keptEditsFolder();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    const QJsonObject stored{{QStringLiteral("working"), copyJson(kept.working, userId)},
                             {QStringLiteral("base"), copyJson(kept.base, userId)},
                             {QStringLiteral("sequence_loaded"), kept.sequenceLoaded},
                             {QStringLiteral("stand_in_steps"), stepsJson(kept.standInSteps, userId)}};
    QSaveFile file(keptEditsPath(userId));
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const QByteArray text = QJsonDocument(stored).toJson(QJsonDocument::Compact);
    if (file.write(text) != text.size() || !file.commit()) {
        printConsoleLine(QStringLiteral("⚠️ The unsaved edits of a signed-out account could not be kept on this machine: ") + file.errorString());
        return false;
    }
    return true;
}

std::optional<ProfileDocument::KeptEdits> ProfileDocument::readKeptEdits(const QUuid &userId)
{
    QFile file(keptEditsPath(userId));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    const std::optional<ProfileCopy> working = copyFrom(stored.value(QStringLiteral("working")));
    const std::optional<ProfileCopy> base = copyFrom(stored.value(QStringLiteral("base")));
    const std::optional<QList<OutreachSequenceItem>> standIns = stepsFrom(stored.value(QStringLiteral("stand_in_steps")));
    if (!working || !base || !standIns) {
        printConsoleLine(QStringLiteral("⚠️ The kept unsaved edits of this account could not be read; they are left in ") + file.fileName());
        return std::nullopt;
    }
    return KeptEdits{*working, *base, stored.value(QStringLiteral("sequence_loaded")).toBool(), *standIns};
}

void ProfileDocument::removeKeptEdits(const QUuid &userId)
{
    QFile::remove(keptEditsPath(userId));
}

bool ProfileDocument::keepsEditsOfSignedOutAccount() const
{
    return !m_keptEdits.isEmpty() || !QDir(keptEditsFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty();
}
