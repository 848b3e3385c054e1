/*
 * Turns "yyyy-MM-dd" texts into wording for a card. Durations and single dates both read their
 * text through parse; a duration then counts whole months and splits them into years and a rest.
 */
#include "models/ApolloDates.h"

#include "platform/Clock.h"

#include <QLocale>

std::optional<QDate> ApolloDates::parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QDate date = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Subtracting year and month numbers ignores the day, so the count can be one too far from zero:
// 2021-04-15 to 2022-03-10 first gives 11, but 11 months on is March 15, past the end, so 10
// remain.
int ApolloDates::wholeMonthsBetween(QDate start, QDate end)
{
    int months = (end.year() - start.year()) * 12 + (end.month() - start.month());
    if (months > 0 && start.addMonths(months) > end)
        --months;
    else if (months < 0 && start.addMonths(months) < end)
        ++months;
    return months;
}

QString ApolloDates::formatApolloDuration(const std::optional<QString> &startDate, const std::optional<QString> &endDate,
                                          bool isCurrent, QDate today)
{
    const std::optional<QDate> start = parse(startDate);
    if (!start)
        return {};
    // A current position ignores its end date even when one is given.
    const std::optional<QDate> end = isCurrent ? std::nullopt : parse(endDate);
    const int months = wholeMonthsBetween(*start, end.value_or(today));
    // Integer division truncates toward zero, so 13 months split into 1 and 1, and -14 into -1 and
    // -2.
    const int years = months / 12;
    const int restMonths = months % 12;
    const QString yearPart = QString::number(years) + (years == 1 ? QStringLiteral(" yr") : QStringLiteral(" yrs"));
    const QString monthPart = QString::number(restMonths) + (restMonths == 1 ? QStringLiteral(" mo") : QStringLiteral(" mos"));
    if (years == 0)
        return monthPart;
    if (restMonths == 0)
        return yearPart;
    return yearPart + QLatin1Char(' ') + monthPart;
}

QString ApolloDates::formatApolloDuration(const std::optional<QString> &startDate, const std::optional<QString> &endDate,
                                          bool isCurrent)
{
    return formatApolloDuration(startDate, endDate, isCurrent, Clock::now().toLocalTime().date());
}

QString ApolloDates::formatApolloDate(const std::optional<QString> &date, bool isCurrent)
{
    if (isCurrent)
        return QStringLiteral("Present");
    if (!date)
        return {};
    const std::optional<QDate> parsed = parse(date);
    if (!parsed)
        return *date;
    // The month name follows the application's default locale.
    return QLocale().toString(*parsed, QStringLiteral("MMM yyyy"));
}
