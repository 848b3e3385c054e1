/*
 * Reads an update feed and downloads packages. fetch() gets the XML and hands it to parse(),
 * newestItem() ranks the resulting items with compareVersions(), and download() stores a package
 * under a name from packageFileName(). Both coroutines test the address with isAllowedUrl() before
 * sending a request, and they report failures as text in their result. No state is carried from
 * one call to the next.
 */
#include "platform/AppcastReader.h"

#include "platform/DelayScale.h"
#include "platform/ReplyWait.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace {

constexpr qint64 maxFeedBytes = 4 * 1024 * 1024;
constexpr int feedTimeoutMs = 30000;
constexpr int downloadStallTimeoutMs = 60000;

// A part that is not a plain integer, or does not fit 64 bits, counts as 0, so "1.2b" compares
// like "1.0".
qint64 componentValue(const QString &component)
{
    static const QRegularExpression plainInteger(QStringLiteral("^[+-]?[0-9]+$"));
    if (!plainInteger.match(component).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = component.toLongLong(&ok);
    return ok ? value : 0;
}

QString attributeByLocalName(const QXmlStreamAttributes &attributes, const QString &localName)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        // name() leaves out the namespace prefix, so an attribute written "x:version" is found as
        // "version".
        if (attribute.name() == localName)
            return attribute.value().toString().trimmed();
    }
    return {};
}

} // namespace

QStringList AppcastReader::versionComponents(const QString &version)
{
    return version.split(QLatin1Char('.'));
}

// The first differing part decides, compared as a number: from "1.9" to "1.10" is newer because 10
// > 9. Missing parts count as 0, so "1.2" and "1.2.0" are the same.
AppcastReader::VersionOrder AppcastReader::compareVersions(const QString &local, const QString &found)
{
    const QStringList localParts = local.isEmpty() ? QStringList() : versionComponents(local);
    const QStringList foundParts = found.isEmpty() ? QStringList() : versionComponents(found);
    const qsizetype count = std::max(localParts.size(), foundParts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 localValue = i < localParts.size() ? componentValue(localParts.at(i)) : 0;
        const qint64 foundValue = i < foundParts.size() ? componentValue(foundParts.at(i)) : 0;
        if (foundValue > localValue)
            return VersionOrder::NewerAvailable;
        if (foundValue < localValue)
            return VersionOrder::LocalIsNewer;
    }
    return VersionOrder::Same;
}

bool AppcastReader::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()) == QHostAddress(QHostAddress::LocalHost);
}

AppcastReader::FeedResult AppcastReader::parse(const QByteArray &xml)
{
    FeedResult result;
    QXmlStreamReader reader(xml);
    // Set only between the start and end of an item, so the channel's own description or other
    // elements outside items are ignored.
    std::optional<AppcastItem> current;
    bool sawChannel = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            if (name == QLatin1String("channel")) {
                sawChannel = true;
            } else if (name == QLatin1String("item")) {
                current = AppcastItem{};
            } else if (current && name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                current->downloadUrl = QUrl(attributeByLocalName(attributes, QStringLiteral("url")));
                // Attributes only fill gaps, while the version elements below overwrite, so a
                // non-empty element wins whether it stands before or after the enclosure.
                if (current->version.isEmpty())
                    current->version = attributeByLocalName(attributes, QStringLiteral("version"));
                if (current->displayVersion.isEmpty())
                    current->displayVersion = attributeByLocalName(attributes, QStringLiteral("shortVersionString"));
            } else if (current && name == QLatin1String("version")) {
                current->version = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (current && name == QLatin1String("shortVersionString")) {
                current->displayVersion = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (current && name == QLatin1String("description")) {
                // IncludeChildElements accepts markup inside the element; the default mode would
                // raise a reader error there, and the whole feed would be rejected.
                current->releaseNotes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && current) {
            // An item with only a version is shown and ranked by it; one with neither text is
            // dropped.
            if (current->displayVersion.isEmpty())
                current->displayVersion = current->version;
            if (!current->displayVersion.isEmpty())
                result.items.append(*current);
            current.reset();
        }
    }
    if (reader.hasError())
        result.error = QStringLiteral("The update feed is not valid XML (line %1: %2)").arg(reader.lineNumber()).arg(reader.errorString());
    else if (!sawChannel)
        result.error = QStringLiteral("The update feed has no channel");
    // Items read before an error are discarded, so a truncated feed never yields a partial list.
    if (!result.error.isEmpty())
        result.items.clear();
    return result;
}

std::optional<AppcastItem> AppcastReader::newestItem(const QList<AppcastItem> &items)
{
    std::optional<AppcastItem> newest;
    for (const AppcastItem &item : items) {
        // Only a strictly newer version replaces the choice, so among equal versions the first in
        // the feed stays.
        if (!newest || compareVersions(newest->displayVersion, item.displayVersion) == VersionOrder::NewerAvailable)
            newest = item;
    }
    return newest;
}

// The address is taken by value because the coroutine's frame must own it across the wait.
QCoro::Task<AppcastReader::FeedResult> AppcastReader::fetch(QNetworkAccessManager *network, QUrl feedUrl)
{
    if (!isAllowedUrl(feedUrl))
        co_return FeedResult{{}, QStringLiteral("The update feed address must use https: %1").arg(feedUrl.toDisplayString(QUrl::RemoveUserInfo))};
    QNetworkRequest request(feedUrl);
    request.setTransferTimeout(DelayScale::scaledMs(feedTimeoutMs));
    // Redirects are followed, but not from https down to http, so the address check above still
    // holds for the final scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Counts bytes received, since the announced total is -1 when the server gives none.
        if (received > maxFeedBytes)
            reply->abort();
    });
    // The wait ends too when the reply goes unfinished with its network manager (the updater closing).
    const ReplyResult result = co_await ReplyWait(reply);
    if (!result.finished)
        co_return FeedResult{{}, QStringLiteral("The update check was cancelled")};
    if (result.error != QNetworkReply::NoError)
        co_return FeedResult{{}, QStringLiteral("The update feed could not be read: %1").arg(result.errorString)};
    co_return parse(result.body);
}

QString AppcastReader::packageFileName(const QUrl &packageUrl)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._+-]"));
    // Decoding comes before fileName(), so an encoded slash also separates folders and only the
    // last part remains. "My%20App.deb" becomes "My_App.deb"; ".." loses its dots and gets the
    // fallback name.
    QString name = QFileInfo(packageUrl.path(QUrl::FullyDecoded)).fileName();
    name.replace(unsafe, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Dorizozo-update") : name;
}

QCoro::Task<AppcastReader::DownloadResult> AppcastReader::download(QNetworkAccessManager *network, QUrl packageUrl, QString folder)
{
    if (!isAllowedUrl(packageUrl))
        co_return DownloadResult{{}, QStringLiteral("The update package address must use https: %1").arg(packageUrl.toDisplayString(QUrl::RemoveUserInfo))};
    if (folder.isEmpty() || !QDir().mkpath(folder))
        co_return DownloadResult{{}, QStringLiteral("The Downloads folder is not available")};
    const QString path = QDir(folder).filePath(packageFileName(packageUrl));
    // An existing file of this name is returned without a request. QSaveFile writes to a temporary
    // file until commit(), so a download broken off here leaves nothing under this path.
    if (QFileInfo::exists(path))
        co_return DownloadResult{path, {}};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        co_return DownloadResult{{}, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    QNetworkRequest request(packageUrl);
    request.setTransferTimeout(DelayScale::scaledMs(downloadStallTimeoutMs));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    bool writeFailed = false;
    // Bound to the file, so that it ends with this frame even when the reply outlives it.
    QObject::connect(reply, &QNetworkReply::readyRead, &file, [&file, &writeFailed, reply] {
        // readAll() empties the reply's buffer, so the package goes to disk in pieces instead of
        // gathering in memory.
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    const ReplyResult result = co_await ReplyWait(reply);
    if (!result.finished) {
        file.cancelWriting();
        co_return DownloadResult{{}, QStringLiteral("The download was cancelled")};
    }
    // Tested before the network error, because the handler's abort() also ends the reply with one
    // and would hide the real cause.
    if (writeFailed) {
        file.cancelWriting();
        co_return DownloadResult{{}, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    }
    if (result.error != QNetworkReply::NoError) {
        file.cancelWriting();
        co_return DownloadResult{{}, QStringLiteral("The download failed: %1").arg(result.errorString)};
    }
    // commit() comes last, as it moves the temporary file into place; after a failed write it is
    // not reached, and the temporary file is discarded with the object.
    if (file.write(result.body) != result.body.size() || !file.commit())
        co_return DownloadResult{{}, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    co_return DownloadResult{path, {}};
}
