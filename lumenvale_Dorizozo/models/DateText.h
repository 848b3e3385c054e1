// Points in time as backend rows carry them: RFC 3339 internet date-times with or without
// fractional seconds, and the plain dates that PostgreSQL returns for date columns.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class DateText
{
public:
    enum class Fraction { Required, Forbidden, Optional };

    // Full date, "T", full time, then "Z" or a "+hh:mm"/"-hh:mm" offset. Digits of a fraction
    // beyond milliseconds are read and dropped.
    static std::optional<QDateTime> parseInternetDateTime(const QString &text, Fraction fraction);
    // "yyyy-mm-dd", taken as midnight UTC.
    static std::optional<QDateTime> parsePlainDate(const QString &text);

    // UTC with milliseconds, e.g. 2025-01-31T09:15:00.123Z: every reader of ours reads it back.
    static QString format(const QDateTime &time);
    // UTC with whole seconds, e.g. 2025-01-31T09:15:00Z.
    static QString formatWholeSeconds(const QDateTime &time);
};
