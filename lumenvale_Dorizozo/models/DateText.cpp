/*
 * Turns timestamp text into UTC QDateTime values and back again. Each parser first matches the
 * shape of the text with a regular expression, then leaves QDate and QTime to reject impossible
 * numbers such as month 13; either failure gives nullopt. The formatters convert to UTC before
 * they write.
 */
#include "models/DateText.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Reads the groups by name, so a pattern passed through here must define year, month and day.
std::optional<QDate> dateFrom(const QRegularExpressionMatch &match)
{
    const QDate date(match.captured(QStringLiteral("year")).toInt(),
                     match.captured(QStringLiteral("month")).toInt(),
                     match.captured(QStringLiteral("day")).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Milliseconds of a fraction such as ".25" or ".123456".
int millisecondsOf(const QString &fraction)
{
    // The captured digits come without the dot. Padding on the right keeps their place value: "5"
    // becomes "500", so 500 ms and not 5, while "123456" is cut to "123".
    return fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
}

} // namespace

std::optional<QDateTime> DateText::parseInternetDateTime(const QString &text, Fraction fraction)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?<year>\\d{4})-(?<month>\\d{2})-(?<day>\\d{2})T(?<hour>\\d{2}):(?<minute>\\d{2}):(?<second>\\d{2})"
        "(?:\\.(?<fraction>\\d+))?(?:(?<utc>Z)|(?<sign>[+-])(?<offh>\\d{2}):(?<offm>\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool hasFraction = match.hasCaptured(QStringLiteral("fraction"));
    // Optional passes both tests, with or without a fraction.
    if ((fraction == Fraction::Required && !hasFraction) || (fraction == Fraction::Forbidden && hasFraction))
        return std::nullopt;

    const std::optional<QDate> date = dateFrom(match);
    const QTime time(match.captured(QStringLiteral("hour")).toInt(),
                     match.captured(QStringLiteral("minute")).toInt(),
                     match.captured(QStringLiteral("second")).toInt(),
                     hasFraction ? millisecondsOf(match.captured(QStringLiteral("fraction"))) : 0);
    if (!date || !time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    if (!match.hasCaptured(QStringLiteral("utc"))) {
        const int hours = match.captured(QStringLiteral("offh")).toInt();
        const int minutes = match.captured(QStringLiteral("offm")).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // For "-05:30" this gives (5 * 60 + 30) * 60 = 19800, negated below, so 09:00 at that
        // offset becomes 14:30 UTC.
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (match.captured(QStringLiteral("sign")) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    return QDateTime(*date, time, QTimeZone(offsetSeconds)).toUTC();
}

std::optional<QDateTime> DateText::parsePlainDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(?<year>\\d{4})-(?<month>\\d{2})-(?<day>\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<QDate> date = dateFrom(match);
    if (!date)
        return std::nullopt;
    // Naming UTC here keeps the machine's own time zone from moving the date to a neighbouring
    // day.
    return QDateTime(*date, QTime(0, 0), QTimeZone::utc());
}

QString DateText::format(const QDateTime &time)
{
    // The "Z" is appended as plain text, so the conversion to UTC must come first or the suffix
    // would be untrue.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString DateText::formatWholeSeconds(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}
