#include "services/research/LinkedInProfileLink.h"

#include "services/research/LinkedInLinkNormalizers.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

using Refusal = LinkedInProfileLink::Refusal;

const QString profileKeyPrefix = QStringLiteral("linkedin.com/in/");
const QString canonicalProfilePrefix = QStringLiteral("https://www.linkedin.com/in/");

// A link's parts after a strict read: the lower-cased host and the path (without query or fragment).
struct LinkParts
{
    QString host;
    QString path;
};

QString firstWordOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (qsizetype at = 0; at < trimmed.size(); ++at) {
        if (trimmed[at].isSpace())
            return trimmed.left(at);
    }
    return trimmed;
}

// A host name of letters, digits and inner hyphens between single dots: no user part, port,
// backslash or anything else a browser might read differently.
bool isStrictHostName(const QString &host)
{
    static const QRegularExpression label(QStringLiteral("^[a-z0-9]([a-z0-9-]*[a-z0-9])?$"));
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

bool isLinkedInHost(const QString &host)
{
    return host == QLatin1String("linkedin.com") || host.endsWith(QLatin1String(".linkedin.com"));
}

// The scheme is http(s) or absent; the host is LinkedIn's. Nothing for any other text.
std::optional<LinkParts> linkedInLinkParts(const QString &text)
{
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    QString rest = text;
    const QRegularExpressionMatch scheme = schemePrefix.match(text);
    if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return std::nullopt;
        rest = text.mid(scheme.capturedLength());
        if (!rest.startsWith(QLatin1String("//")))
            return std::nullopt;
        rest = rest.mid(2);
    }
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    const qsizetype hostEnd = rest.indexOf(authorityEnd);
    const QString host = (hostEnd >= 0 ? rest.left(hostEnd) : rest).toLower();
    if (!isStrictHostName(host) || !isLinkedInHost(host))
        return std::nullopt;
    if (hostEnd < 0 || rest[hostEnd] != QLatin1Char('/'))
        return LinkParts{host, QString()};
    static const QRegularExpression pathEnd(QStringLiteral("[?#]"));
    const qsizetype end = rest.indexOf(pathEnd, hostEnd);
    return LinkParts{host, rest.mid(hostEnd, end >= 0 ? end - hostEnd : -1)};
}

// A path segment that a browser resolves ("." or "..", written plainly or percent-encoded), or
// a backslash, which some browsers read as a slash.
bool hasUnsafeSegment(const QStringList &segments)
{
    for (const QString &segment : segments) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == QLatin1String(".") || decoded == QLatin1String("..") || decoded.contains(QLatin1Char('\\')))
            return true;
    }
    return false;
}

// Segments after the given count, a trailing empty one (the final "/") not counted.
bool endsAfter(const QStringList &segments, qsizetype count)
{
    return segments.size() == count || (segments.size() == count + 1 && segments.last().isEmpty());
}

// A legacy public profile ("/pub/<name>/<a>/<b>/<c>") lives at "/in/<name>-<c><b><a>".
std::optional<QString> legacyProfileName(const QStringList &segments)
{
    if (endsAfter(segments, 2))
        return segments[1];
    if (!endsAfter(segments, 5) || segments[2].isEmpty() || segments[3].isEmpty() || segments[4].isEmpty())
        return std::nullopt;
    return segments[1] + QLatin1Char('-') + segments[4] + segments[3] + segments[2];
}

// The profile name a path gives, as written there.
std::optional<QString> profileNameOf(const QStringList &segments, Refusal &refusal)
{
    const QString first = segments.value(0).toLower();
    if (first == QLatin1String("in"))
        return segments.value(1);
    if (first == QLatin1String("mwlite") && segments.value(1).toLower() == QLatin1String("in"))
        return segments.value(2);
    if (first == QLatin1String("pub")) {
        if (const std::optional<QString> legacy = legacyProfileName(segments))
            return legacy;
    }
    refusal = first == QLatin1String("sales") ? Refusal::SalesNavigator : Refusal::NotAProfile;
    return std::nullopt;
}

// The research scripts open a profile by this name: letters (with their combining marks), digits,
// "_", "-" and ".", not starting with a dot.
bool isProfileName(const QString &decoded)
{
    if (decoded.isEmpty() || decoded.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar character : decoded) {
        // A combining accent belongs to the letter before it (a decomposed "é").
        if (!character.isLetterOrNumber() && !character.isMark() && character != QLatin1Char('_') && character != QLatin1Char('-')
            && character != QLatin1Char('.'))
            return false;
    }
    return true;
}

} // namespace

LinkedInProfileLink::LinkedInProfileLink(QString link, QString key)
    : m_link(std::move(link))
    , m_key(key.normalized(QString::NormalizationForm_C))
{
}

std::optional<LinkedInProfileLink> LinkedInProfileLink::parse(const QString &text, Refusal *refusal)
{
    Refusal why = Refusal::NotALinkedInLink;
    const auto refuse = [&why, refusal] {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    const QString written = firstWordOf(text);
    const std::optional<LinkParts> parts = linkedInLinkParts(written);
    if (!parts)
        return refuse();
    const QStringList segments = parts->path.mid(1).split(QLatin1Char('/'));
    if (hasUnsafeSegment(segments))
        return refuse();
    const std::optional<QString> name = profileNameOf(segments, why);
    if (!name)
        return refuse();
    const QString decoded = QUrl::fromPercentEncoding(name->toUtf8());
    if (!isProfileName(decoded)) {
        why = Refusal::NotAProfile;
        return refuse();
    }
    return LinkedInProfileLink(canonicalProfilePrefix + *name, profileKeyPrefix + decoded.toLower());
}

QString LinkedInProfileLink::keyOf(const QString &link)
{
    if (const std::optional<LinkedInProfileLink> profile = parse(link))
        return profile->key();
    // In NFC, as the servers key it: a letter composed or decomposed is one person.
    return canonicalLinkedInURL(link).normalized(QString::NormalizationForm_C);
}
