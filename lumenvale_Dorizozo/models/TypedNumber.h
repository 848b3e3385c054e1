// How a number the founder types is read, in every form that asks for one: an amount of money
// ("$2.5M", "2,500,000", "2.5 million", "€500k", "5.000.000") and a whole count ("1,000"). A
// reading gives the value meant or says in words why the text is not one; it never guesses a
// different number.
#pragma once

#include <QString>

#include <optional>

struct TypedNumber
{
    // The value read; nothing for text that was refused or an empty amount.
    std::optional<qint64> value;
    // Why the text is not a number of this kind, in the founder's words; empty otherwise.
    QString refusal;

    bool isRefused() const { return !refusal.isEmpty(); }

    // A sum of money of more than 0, in whole units: digits grouped in threes by ",", ".", spaces
    // or "'", a decimal point or comma before "k", "M", "B" or their words ("thousand",
    // "million", "billion"), a currency sign or code before or after (read, not kept). Three
    // digits after one comma are a group also before a size word ("$1,500K" is 1,500,000); after
    // one point before a size word ("2.500k") they read two ways, and the text is refused; so do
    // three digits after a grouped number and a separator of the other kind ("1,500.000").
    static TypedNumber amount(const QString &text);
    // A whole number of at least minimum, its digits grouped or not; empty text is refused.
    static TypedNumber count(const QString &text, qint64 minimum);

    // How an amount is stored and shown: its digits grouped by "." in threes ("2.500.000").
    static QString amountText(qint64 value);
};
