#include "models/TypedNumber.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Amounts above this are typing slips, and smaller ones keep every product below within 64 bits.
constexpr qint64 largestAmount = 1'000'000'000'000'000;

const QString amountExamples = QStringLiteral("for example 2500000, 2,500,000 or 2.5M");

qint64 multiplierOf(const QString &word)
{
    static const QHash<QString, qint64> multipliers{
        {QStringLiteral("k"), 1'000},         {QStringLiteral("thousand"), 1'000},       {QStringLiteral("m"), 1'000'000},
        {QStringLiteral("mm"), 1'000'000},    {QStringLiteral("mn"), 1'000'000},         {QStringLiteral("mio"), 1'000'000},
        {QStringLiteral("million"), 1'000'000}, {QStringLiteral("millions"), 1'000'000}, {QStringLiteral("b"), 1'000'000'000},
        {QStringLiteral("bn"), 1'000'000'000}, {QStringLiteral("billion"), 1'000'000'000}, {QStringLiteral("billions"), 1'000'000'000},
    };
    return word.isEmpty() ? 1 : multipliers.value(word.toLower(), 0);
}

// The digits of a number as written, split at its decimal separator.
struct WrittenDigits
{
    QString whole;
    QString fraction;
};

// How the digits of a number read: as one number, as none, or as two different ones (a point
// before three digits and a size word: "2.500k" is 2,500 in one way of writing and 2,500,000 in
// the other; "1,500.000" is 1,500 or 1,500,000).
struct DigitReading
{
    std::optional<WrittenDigits> digits;
    std::optional<WrittenDigits> otherReading;
};

const QRegularExpression &spaceGrouping()
{
    static const QRegularExpression grouping(QStringLiteral("[ '\\x{00A0}\\x{202F}]"));
    return grouping;
}

bool groupsOfThree(const QStringList &groups)
{
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype index = 1; index < groups.size(); ++index) {
        if (groups.at(index).size() != 3)
            return false;
    }
    return true;
}

// The number split at the decimal separator at `at` (none when negative), its whole part grouped
// by `grouping` or spaces in threes; nothing when the groups do not read as groups of three.
std::optional<WrittenDigits> splitAt(const QString &number, qsizetype at, QChar grouping)
{
    QString whole = at < 0 ? number : number.left(at);
    const QString fraction = at < 0 ? QString() : number.mid(at + 1);
    if (fraction.contains(grouping) || fraction.contains(spaceGrouping()))
        return std::nullopt;
    const QRegularExpression groupMarks(QStringLiteral("[%1 '\\x{00A0}\\x{202F}]").arg(QRegularExpression::escape(QString(grouping))));
    const QStringList groups = whole.split(groupMarks);
    if (groups.size() > 1 && !groupsOfThree(groups))
        return std::nullopt;
    whole.remove(groupMarks);
    if (whole.isEmpty())
        return std::nullopt;
    return WrittenDigits{whole, fraction};
}

DigitReading splitDigits(const QString &number, bool sizeWordFollows)
{
    const qsizetype lastPoint = number.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = number.lastIndexOf(QLatin1Char(','));
    if (lastPoint < 0 && lastComma < 0)
        return {splitAt(number, -1, QLatin1Char(',')), std::nullopt};
    // The separator written last is the decimal one when it stands once after the other kind.
    const QChar last = lastPoint > lastComma ? QLatin1Char('.') : QLatin1Char(',');
    const QChar other = last == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    const qsizetype at = std::max(lastPoint, lastComma);
    const std::optional<WrittenDigits> asDecimal = number.count(last) == 1 ? splitAt(number, at, other) : std::nullopt;
    if (number.contains(other)) {
        // A grouped number, a separator of the other kind and three digits ("1,500.000") reads
        // as a decimal and as groups of three marked both ways (1,500,000).
        if (!asDecimal || number.size() - at - 1 != 3)
            return {asDecimal, std::nullopt};
        QString marked = number;
        marked.replace(last, other);
        const std::optional<WrittenDigits> asMixedGroups = splitAt(marked, -1, other);
        return {asDecimal, asMixedGroups};
    }
    const std::optional<WrittenDigits> asGroups = splitAt(number, -1, last);
    if (number.size() - at - 1 != 3)
        return {asDecimal ? asDecimal : asGroups, std::nullopt};
    // Three digits after one separator group thousands ("2,500", "1,500k"), except a point before
    // a size word, which writes a decimal as often: with both readings possible it reads two ways.
    if (!sizeWordFollows || last == QLatin1Char(','))
        return {asGroups ? asGroups : asDecimal, std::nullopt};
    if (asGroups && asDecimal)
        return {asDecimal, asGroups};
    return {asGroups ? asGroups : asDecimal, std::nullopt};
}

TypedNumber refused(const QString &refusal)
{
    return TypedNumber{std::nullopt, refusal};
}

// The amount the digits times the size word's multiplier make.
TypedNumber amountOf(const WrittenDigits &digits, qint64 multiplier)
{
    if (digits.whole.size() > 16 || digits.fraction.size() > 9)
        return refused(QStringLiteral("That amount is too large. Write it in numbers, %1.").arg(amountExamples));
    const qint64 whole = digits.whole.toLongLong();
    if (whole > largestAmount / multiplier)
        return refused(QStringLiteral("That amount is too large. Write it in numbers, %1.").arg(amountExamples));
    qint64 value = whole * multiplier;
    if (!digits.fraction.isEmpty()) {
        qint64 scale = 1;
        for (qsizetype place = 0; place < digits.fraction.size(); ++place)
            scale *= 10;
        const qint64 fraction = digits.fraction.toLongLong();
        // A fraction of 9 digits times a billion stays within 64 bits.
        if (fraction * multiplier % scale != 0)
            return refused(QStringLiteral("Write a whole amount, %1.").arg(amountExamples));
        value += fraction * multiplier / scale;
    }
    if (value == 0)
        return refused(QStringLiteral("The amount must be more than 0."));
    return TypedNumber{value, {}};
}

// An amount as the founder reads it in a sentence: "2,500,000".
QString amountInWords(qint64 value)
{
    QString digits = QString::number(value);
    for (qsizetype position = digits.size() - 3; position > 0; position -= 3)
        digits.insert(position, QLatin1Char(','));
    return digits;
}

} // namespace

TypedNumber TypedNumber::amount(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    // A currency before or after the number, and one word of size between them.
    static const QString currency = QStringLiteral("(?:[$€£]|usd|eur|gbp|chf|dollars?|euros?)");
    static const QRegularExpression form(QStringLiteral("^%1?\\s*([0-9](?:[0-9.,' \\x{00A0}\\x{202F}]*[0-9])?)\\s*"
                                                        "(?:(?!%1\\b)([a-z]+))?\\s*%1?$")
                                             .arg(currency),
                                         QRegularExpression::CaseInsensitiveOption);
    if (typed.startsWith(QLatin1Char('-')))
        return refused(QStringLiteral("The amount must be more than 0."));
    const QRegularExpressionMatch match = form.match(typed);
    const qint64 multiplier = match.hasMatch() ? multiplierOf(match.captured(2)) : 0;
    const DigitReading reading = multiplier > 0 ? splitDigits(match.captured(1), multiplier > 1) : DigitReading{};
    if (!reading.digits)
        return refused(QStringLiteral("“%1” is not an amount. Write it in numbers, %2.").arg(typed, amountExamples));
    const TypedNumber read = amountOf(*reading.digits, multiplier);
    if (!reading.otherReading || !read.value)
        return read;
    const TypedNumber other = amountOf(*reading.otherReading, multiplier);
    if (!other.value)
        return read;
    return refused(QStringLiteral("“%1” can be read as %2 or as %3. Write the amount you mean in full, for example %4 or %5.")
                       .arg(typed, amountInWords(*read.value), amountInWords(*other.value), QString::number(*read.value),
                            QString::number(*other.value)));
}

TypedNumber TypedNumber::count(const QString &text, qint64 minimum)
{
    QString typed = text.trimmed();
    const QString refusal = QStringLiteral("Write a whole number of at least %1.").arg(minimum);
    if (typed.startsWith(QLatin1Char('+')))
        typed.remove(0, 1);
    static const QRegularExpression form(QStringLiteral("^[0-9](?:[0-9.,' \\x{00A0}\\x{202F}]*[0-9])?$"));
    if (!form.match(typed).hasMatch())
        return refused(refusal);
    const std::optional<WrittenDigits> digits = splitDigits(typed, false).digits;
    if (!digits || !digits->fraction.isEmpty() || digits->whole.size() > 18)
        return refused(refusal);
    const qint64 value = digits->whole.toLongLong();
    if (value < minimum)
        return refused(refusal);
    return TypedNumber{value, {}};
}

QString TypedNumber::amountText(qint64 value)
{
    QString digits = QString::number(value);
    for (qsizetype position = digits.size() - 3; position > 0; position -= 3)
        digits.insert(position, QLatin1Char('.'));
    return digits;
}
