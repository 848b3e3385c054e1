// The dates of the enrichment service's employment history ("yyyy-MM-dd" texts): how long a
// position lasted in years and months, and how a start or end date reads on a card.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

class ApolloDates
{
public:
    // A "yyyy-MM-dd" text as a date; nothing when it is missing or not such a date.
    static std::optional<QDate> parse(const std::optional<QString> &text);

    // "1 yr 1 mo", "2 yrs", "0 mos": whole years and months from start to end. Measured to today
    // when the position is current or its end is missing or unreadable; empty without a readable
    // start. An end before the start gives negative counts.
    static QString formatApolloDuration(const std::optional<QString> &startDate, const std::optional<QString> &endDate,
                                        bool isCurrent, QDate today);
    // Measured to the application clock's today.
    static QString formatApolloDuration(const std::optional<QString> &startDate, const std::optional<QString> &endDate,
                                        bool isCurrent);

    // "Present" for a current position, "" without a date, "Mar 2021" for a readable date and the
    // text unchanged otherwise.
    static QString formatApolloDate(const std::optional<QString> &date, bool isCurrent);

    // Whole months from start to end, counted the way a calendar does (Jan 31 to Feb 28 is one).
    static int wholeMonthsBetween(QDate start, QDate end);
};
