#include "ui/WebLinks.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace WebLinks {

namespace {

bool isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool hasScheme(const QString &text)
{
    static const QRegularExpression schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // "example.com:8080/x" reads as a host with a port, not as a scheme.
    static const QRegularExpression hostWithPort(QStringLiteral("^[^/:]+:[0-9]+(/|$)"));
    return schemePrefix.match(text).hasMatch() && !hostWithPort.match(text).hasMatch();
}

} // namespace

std::optional<QUrl> linkFor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(hasScheme(trimmed) ? trimmed : QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    if (!isOpenable(url))
        return std::nullopt;
    return url;
}

bool open(const QUrl &url)
{
    if (!isOpenable(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace WebLinks
