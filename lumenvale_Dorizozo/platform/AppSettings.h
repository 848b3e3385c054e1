// The application's configuration: each setting comes from the environment, else from
// ~/.config/lumenvale/Dorizozo/config.ini, else its default. Secret values are never printed.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppSettings
{
public:
    static inline const QString BackendUrl = QStringLiteral("DORIZOZO_BACKEND_URL");
    // The largest request body the hosted backend takes, in bytes or with a k or M suffix ("1M").
    static inline const QString BackendBodyLimit = QStringLiteral("DORIZOZO_BACKEND_BODY_LIMIT");
    static inline const QString BackendAnonKey = QStringLiteral("DORIZOZO_BACKEND_ANON_KEY");
    static inline const QString OpenAiApiKey = QStringLiteral("OPENAI_API_KEY");
    static inline const QString OpenAiBaseUrl = QStringLiteral("OPENAI_BASE_URL");
    // The AI models: the larger one answers about screenshots, the small one everything else.
    static inline const QString OpenAiModel = QStringLiteral("OPENAI_MODEL");
    static inline const QString OpenAiSmallModel = QStringLiteral("OPENAI_SMALL_MODEL");
    static inline const QString AppcastUrl = QStringLiteral("DORIZOZO_APPCAST_URL");
    static inline const QString DataDir = QStringLiteral("DORIZOZO_DATA_DIR");
    static inline const QString LinkedInSource = QStringLiteral("DORIZOZO_LINKEDIN_SOURCE");
    static inline const QString HotkeyAsk = QStringLiteral("DORIZOZO_HOTKEY_ASK");
    static inline const QString HotkeyClear = QStringLiteral("DORIZOZO_HOTKEY_CLEAR");
    // The operator's privacy contact, shown in the privacy policy.
    static inline const QString PrivacyContactEmail = QStringLiteral("DORIZOZO_PRIVACY_EMAIL");
    static inline const QString PrivacyContactAddress = QStringLiteral("DORIZOZO_PRIVACY_ADDRESS");
    // The code that opens the system-log view of the settings window; none is built in.
    static inline const QString LogAccessCode = QStringLiteral("DORIZOZO_LOG_ACCESS_CODE");

    enum class Source { Environment, ConfigFile, Default };
    // Where the backend the app talks to runs: its own embedded one, one started apart on this
    // computer (dorizozo-backend serve), or a hosted one.
    enum class BackendPlace { Embedded, ThisComputer, Hosted };

    struct Entry
    {
        QString key;
        QString shownValue; // masked when the setting is a secret
        Source source = Source::Default;
    };

    static AppSettings &shared();

    // Reads the environment and the config file again (tests change both).
    void reload();

    QString value(const QString &key) const;
    bool isSet(const QString &key) const;
    Source source(const QString &key) const;
    static bool isSecret(const QString &key);
    static QStringList knownKeys();
    static QString configFilePath();

    QString backendUrl() const;
    BackendPlace backendPlace() const;
    QString openAiBaseUrl() const;
    // BackendBodyLimit in bytes; nothing when it is not set or is not a size.
    std::optional<qsizetype> backendBodyLimit() const;
    // "1048576", "512k", "1M" (k and M by 1024, either case) in bytes; nothing for anything else.
    static std::optional<qsizetype> sizeInBytes(const QString &text);
    // The folder for the user's data (embedded backend database, session, analytics).
    QString dataDirectory() const;

    QList<Entry> listing() const;
    // One "KEY = value (source)" line per known setting, secrets masked.
    QString printable() const;

private:
    AppSettings();
    static QString masked(const QString &secret);

    QHash<QString, QString> m_fileValues;
};
