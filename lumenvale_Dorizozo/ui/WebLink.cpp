#include "ui/WebLink.h"

#include <QDesktopServices>

namespace WebLink {

std::optional<QUrl> fromStoredLink(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool hasWebScheme = text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive);
    const QUrl url(hasWebScheme ? text : QStringLiteral("https://") + text, QUrl::StrictMode);
    if (!isOpenable(url))
        return std::nullopt;
    return url;
}

bool isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

bool open(const QUrl &url)
{
    if (!isOpenable(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace WebLink
