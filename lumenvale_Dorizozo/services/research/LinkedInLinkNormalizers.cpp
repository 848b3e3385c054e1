#include "services/research/LinkedInLinkNormalizers.h"

namespace {

const QString linkedInDomain = QStringLiteral("linkedin.com");
const QString linkedInProfilePath = QStringLiteral("linkedin.com/in/");

void dropMatchingKeyPrefix(QString &text, const QString &prefix)
{
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
}

void cutMatchingKeyAt(QString &text, QChar mark)
{
    const qsizetype at = text.indexOf(mark);
    if (at >= 0)
        text.truncate(at);
}

// Puts the text on the linkedin.com domain: a country subdomain is cut off, a bare path or
// username gets the domain (and the profile path) in front.
void anchorAtLinkedInDomain(QString &text)
{
    if (text.startsWith(linkedInDomain))
        return;
    const qsizetype domainAt = text.indexOf(linkedInDomain);
    if (domainAt >= 0) {
        text.remove(0, domainAt);
    } else if (text.contains(QStringLiteral("/in/")) || text.contains(QStringLiteral("/company/"))) {
        // A path such as "/in/ann" brings its own slash; one such as "x/in/ann" needs it added
        // after the domain.
        text.prepend(text.startsWith(QLatin1Char('/')) ? linkedInDomain : linkedInDomain + QLatin1Char('/'));
    } else {
        text.prepend(linkedInProfilePath);
    }
}

// The bare domain counts as known; otherwise the matching form would turn "linkedin.com" into
// "linkedin.com/in/linkedin.com".
bool isKnownLinkedInPath(const QString &text)
{
    return text.contains(QStringLiteral("/in/")) || text.contains(QStringLiteral("/company/"))
        || text.endsWith(QStringLiteral("/details/experience")) || text.endsWith(QStringLiteral("/details/education"))
        || text == linkedInDomain;
}

} // namespace

QString normalizeLinkedInURL(const QString &link)
{
    QString text = link.toLower();
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    if (!text.startsWith(linkedInProfilePath) && !text.startsWith(QStringLiteral("www.") + linkedInProfilePath)) {
        const qsizetype profileAt = text.indexOf(linkedInProfilePath);
        if (profileAt >= 0)
            text.remove(0, profileAt);
    }
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString normalizeLinkedInURLForMatching(const QString &link)
{
    QString text = link.toLower().trimmed();
    dropMatchingKeyPrefix(text, QStringLiteral("http://"));
    dropMatchingKeyPrefix(text, QStringLiteral("https://"));
    dropMatchingKeyPrefix(text, QStringLiteral("www."));
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    cutMatchingKeyAt(text, QLatin1Char('?'));
    cutMatchingKeyAt(text, QLatin1Char('#'));
    anchorAtLinkedInDomain(text);
    if (isKnownLinkedInPath(text))
        return text;
    // The text starts with the domain by now, so "linkedin.com/ann" loses it here and returns as
    // "linkedin.com/in/ann".
    dropMatchingKeyPrefix(text, linkedInDomain + QLatin1Char('/'));
    return linkedInProfilePath + text;
}

QString canonicalLinkedInURL(const QString &link)
{
    QString text = link.trimmed().toLower();
    if (text.startsWith(QStringLiteral("https://")))
        text.remove(0, 8);
    else if (text.startsWith(QStringLiteral("http://")))
        text.remove(0, 7);
    dropMatchingKeyPrefix(text, QStringLiteral("www."));
    // This runs before the query is cut, so "example.com/?u=linkedin.com/in/ann" gives
    // "linkedin.com/in/ann".
    if (!text.startsWith(linkedInDomain)) {
        const qsizetype domainAt = text.indexOf(linkedInDomain);
        if (domainAt > 0)
            text.remove(0, domainAt);
    }
    cutMatchingKeyAt(text, QLatin1Char('?'));
    cutMatchingKeyAt(text, QLatin1Char('#'));
    // Slashes go last because the cuts can expose one: "linkedin.com/in/ann/?a=1" is
    // "linkedin.com/in/ann/" at this point.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}
