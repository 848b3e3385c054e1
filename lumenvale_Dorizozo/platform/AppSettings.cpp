/*
 * Resolves settings by name and derives typed values from them. The config file is read into
 * m_fileValues by reload(), first run by the constructor, while the environment is consulted on
 * each lookup. value() and source() walk the same places with the same tests, so listing() and
 * printable() can name the origin of the value they show.
 */
#include "platform/AppSettings.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Keys without a branch here get empty text, which printable() shows as not set.
QString defaultValue(const QString &key)
{
    if (key == AppSettings::OpenAiBaseUrl)
        return QStringLiteral("https://api.openai.com");
    if (key == AppSettings::OpenAiModel)
        return QStringLiteral("gpt-5");
    if (key == AppSettings::OpenAiSmallModel)
        return QStringLiteral("gpt-5-mini");
    return {};
}

} // namespace

AppSettings &AppSettings::shared()
{
    static AppSettings instance;
    return instance;
}

AppSettings::AppSettings()
{
    reload();
}

QString AppSettings::configFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/lumenvale/Dorizozo/config.ini");
}

QStringList AppSettings::knownKeys()
{
    return {BackendUrl, BackendBodyLimit, BackendAnonKey, OpenAiApiKey, OpenAiBaseUrl, OpenAiModel, OpenAiSmallModel, AppcastUrl, DataDir, LinkedInSource,
            HotkeyAsk, HotkeyClear, PrivacyContactEmail, PrivacyContactAddress, LogAccessCode};
}

// The suffixes cover keys beyond the three named ones: "EXAMPLE_TOKEN" counts as secret without
// being listed. A new secret setting with another ending must be named here, or listing() shows it
// in full.
bool AppSettings::isSecret(const QString &key)
{
    return key == BackendAnonKey || key == OpenAiApiKey || key == LogAccessCode || key.endsWith(QStringLiteral("_KEY"))
           || key.endsWith(QStringLiteral("_TOKEN")) || key.endsWith(QStringLiteral("_SECRET"))
           || key.endsWith(QStringLiteral("_PASSWORD"));
}

void AppSettings::reload()
{
    // Cleared first, so a key deleted from the file does not keep its old value after a reload.
    m_fileValues.clear();
    QSettings file(configFilePath(), QSettings::IniFormat);
    for (const QString &key : file.allKeys())
        m_fileValues.insert(key, file.value(key).toString().trimmed());
}

// A variable that is set but blank counts as absent, so the lookup moves on to the file and then
// the default.
QString AppSettings::value(const QString &key) const
{
    const QString fromEnvironment = qEnvironmentVariable(key.toUtf8().constData()).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromFile = m_fileValues.value(key);
    if (!fromFile.isEmpty())
        return fromFile;
    return defaultValue(key);
}

// False while a built-in default applies, even though value() then returns text, as with
// OpenAiModel.
bool AppSettings::isSet(const QString &key) const
{
    return source(key) != Source::Default;
}

// Must keep the order and the blank test of value(); otherwise the origin reported would not match
// the value in use.
AppSettings::Source AppSettings::source(const QString &key) const
{
    if (!qEnvironmentVariable(key.toUtf8().constData()).trimmed().isEmpty())
        return Source::Environment;
    if (!m_fileValues.value(key).isEmpty())
        return Source::ConfigFile;
    return Source::Default;
}

QString AppSettings::backendUrl() const
{
    QString url = value(BackendUrl);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

AppSettings::BackendPlace AppSettings::backendPlace() const
{
    if (!isSet(BackendUrl))
        return BackendPlace::Embedded;
    const QString host = QUrl(backendUrl()).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback())
        return BackendPlace::ThisComputer;
    return BackendPlace::Hosted;
}

QString AppSettings::openAiBaseUrl() const
{
    QString url = value(OpenAiBaseUrl);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

std::optional<qsizetype> AppSettings::backendBodyLimit() const
{
    return sizeInBytes(value(BackendBodyLimit));
}

std::optional<qsizetype> AppSettings::sizeInBytes(const QString &text)
{
    // Twelve digits at most keep the product within 64 bits: 999,999,999,999 times 1,048,576 is
    // about 1.05e18. "512k" gives 512 * 1024 = 524288, and "0" matches but is turned into nothing
    // below.
    static const QRegularExpression size(QStringLiteral("^(\\d{1,12})\\s*([kKmM]?)$"));
    const QRegularExpressionMatch match = size.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    const qsizetype scale = unit == QLatin1String("m") ? 1024 * 1024 : unit == QLatin1String("k") ? 1024 : 1;
    const qsizetype bytes = match.captured(1).toLongLong() * scale;
    return bytes > 0 ? std::optional<qsizetype>(bytes) : std::nullopt;
}

// Besides returning the path, each call tries to create the folder.
QString AppSettings::dataDirectory() const
{
    QString dir = value(DataDir);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
              + QStringLiteral("/lumenvale/Dorizozo");
    QDir().mkpath(dir);
    return dir;
}

// The mask has a fixed length, so it does not reveal how long the secret is. Empty text stays
// empty, which lets printable() tell a missing secret from a set one.
QString AppSettings::masked(const QString &secret)
{
    return secret.isEmpty() ? QString() : QStringLiteral("••••••••");
}

QList<AppSettings::Entry> AppSettings::listing() const
{
    QList<Entry> entries;
    for (const QString &key : knownKeys()) {
        const QString raw = value(key);
        entries.append({key, isSecret(key) ? masked(raw) : raw, source(key)});
    }
    return entries;
}

QString AppSettings::printable() const
{
    QStringList lines;
    for (const Entry &entry : listing()) {
        const QString origin = entry.source == Source::Environment  ? QStringLiteral("environment")
                               : entry.source == Source::ConfigFile ? QStringLiteral("config.ini")
                                                                    : QStringLiteral("default");
        const QString shown = entry.shownValue.isEmpty() ? QStringLiteral("(not set)") : entry.shownValue;
        lines.append(QStringLiteral("%1 = %2 (%3)").arg(entry.key, shown, origin));
    }
    return lines.join(QLatin1Char('\n'));
}
