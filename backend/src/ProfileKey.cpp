/*
 * Reduces a link to one comparable text in steps that rely on their order: the first word is cut
 * out and lower-cased, scheme and query go, then host and path are split. A LinkedIn host with a
 * recognised path gives the profile form; anything else falls through to the plain trimmed link.
 * Normalization comes last, over both results.
 */
#include "ProfileKey.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace {

const QString profileKeyPrefix = QStringLiteral("linkedin.com/in/");

// Segments of a path, a trailing empty one (the final "/") not counted.
bool endsAfter(const QStringList &segments, qsizetype count)
{
    return segments.size() == count || (segments.size() == count + 1 && segments.last().isEmpty());
}

std::optional<QString> profileNameOf(const QStringList &segments)
{
    const QString first = segments.value(0);
    if (first == QLatin1String("in") && !segments.value(1).isEmpty())
        return segments.value(1);
    if (first == QLatin1String("mwlite") && segments.value(1) == QLatin1String("in") && !segments.value(2).isEmpty())
        return segments.value(2);
    if (first != QLatin1String("pub") || segments.value(1).isEmpty())
        return std::nullopt;
    if (endsAfter(segments, 2))
        return segments.value(1);
    // The old form turns its three parts around: "pub/jane-doe/12/345/678" gives
    // "jane-doe-67834512".
    if (endsAfter(segments, 5) && !segments[2].isEmpty() && !segments[3].isEmpty() && !segments[4].isEmpty())
        return segments[1] + QLatin1Char('-') + segments[4] + segments[3] + segments[2];
    return std::nullopt;
}

// The key with its letters as the link wrote them.
QString writtenKeyOf(const QString &link)
{
    static const QRegularExpression firstWord(QStringLiteral("^\\S*"));
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#].*$"));
    QString text = firstWord.match(link.trimmed()).captured().toLower();
    text.remove(scheme);
    text.remove(queryOrFragment);
    const qsizetype hostEnd = text.indexOf(QLatin1Char('/'));
    const QString host = hostEnd < 0 ? text : text.left(hostEnd);
    // The dot in the suffix keeps a host such as "notlinkedin.com" out.
    if (hostEnd >= 0 && (host == QLatin1String("linkedin.com") || host.endsWith(QLatin1String(".linkedin.com")))) {
        // Decoding follows the split, so an encoded "/" stays inside the name. It can also bring
        // back capitals ("%c3%89" is "É"), hence the second lower-casing.
        if (const std::optional<QString> name = profileNameOf(text.mid(hostEnd + 1).split(QLatin1Char('/'))))
            return profileKeyPrefix + QUrl::fromPercentEncoding(name->toUtf8()).toLower();
    }
    if (text.startsWith(QLatin1String("www.")))
        text.remove(0, 4);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

QString ProfileKey::of(const QString &link)
{
    // One person in every Unicode form: "é" as one character or as "e" and a combining accent.
    return writtenKeyOf(link).normalized(QString::NormalizationForm_C);
}

QVariant ProfileKey::storedOf(const QVariant &link)
{
    if (link.isNull())
        return {};
    const QString key = of(link.toString());
    return key.isEmpty() ? QVariant() : QVariant(key);
}
