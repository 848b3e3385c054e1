// Reads an update feed (an RSS "appcast": one item per release with an enclosure to download),
// compares release versions and downloads a release package. Only https feeds are read, and
// plain http only from 127.0.0.1.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

struct AppcastItem
{
    QString version;            // the build version
    QString displayVersion;     // the version shown to people (falls back to version)
    QUrl downloadUrl;           // may be empty
    QString releaseNotes;       // the item's description, may be empty
};

class AppcastReader
{
public:
    enum class VersionOrder { Same, NewerAvailable, LocalIsNewer };

    struct FeedResult
    {
        QList<AppcastItem> items;
        QString error; // empty on success
    };

    struct DownloadResult
    {
        QString filePath;
        QString error; // empty on success
    };

    // Components split at "."; a component that is not a plain signed integer counts as 0.
    static VersionOrder compareVersions(const QString &local, const QString &found);
    static QStringList versionComponents(const QString &version);

    static bool isAllowedUrl(const QUrl &url);
    static FeedResult parse(const QByteArray &xml);
    // The newest item by display version, or nothing for an empty list.
    static std::optional<AppcastItem> newestItem(const QList<AppcastItem> &items);

    static QCoro::Task<FeedResult> fetch(QNetworkAccessManager *network, QUrl feedUrl);
    // Saves the package into folder under the file name of its address, never replacing a file:
    // an existing file of that name is taken as the earlier download of the same package.
    static QCoro::Task<DownloadResult> download(QNetworkAccessManager *network, QUrl packageUrl, QString folder);
    static QString packageFileName(const QUrl &packageUrl);
};
