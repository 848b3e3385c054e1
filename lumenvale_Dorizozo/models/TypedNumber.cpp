#include "models/TypedNumber.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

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

// The digits of a number as written, split at its decimal separator; nothing when its groups do
// not read as groups of three.
struct WrittenDigits
{
    QString whole;
    QString fraction;
};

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

std::optional<WrittenDigits> splitDigits(QString number, bool decimalExpected)
{
    static const QRegularExpression groupingOnly(QStringLiteral("[ '\\x{00A0}\\x{202F}]"));
    number.remove(groupingOnly);
    const qsizetype lastPoint = number.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = number.lastIndexOf(QLatin1Char(','));
    if (lastPoint < 0 && lastComma < 0)
        return WrittenDigits{number, {}};
    // The separator written last is the decimal one when it stands once after the other kind.
    const QChar last = lastPoint > lastComma ? QLatin1Char('.') : QLatin1Char(',');
    const QChar other = last == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    const qsizetype lastCount = number.count(last);
    const bool mixed = number.contains(other);
    bool decimal = false;
    if (mixed)
        decimal = lastCount == 1;
    else if (lastCount == 1)
        decimal = decimalExpected || number.size() - number.indexOf(last) - 1 != 3;
    if (mixed && !decimal)
        return std::nullopt;
    QString whole = number;
    QString fraction;
    if (decimal) {
        const qsizetype at = number.lastIndexOf(last);
        whole = number.left(at);
        fraction = number.mid(at + 1);
    }
    const QChar grouping = decimal ? other : last;
    const QStringList groups = whole.split(grouping);
    if (groups.size() > 1 && !groupsOfThree(groups))
        return std::nullopt;
    whole.remove(grouping);
    if (whole.isEmpty() || fraction.contains(grouping))
        return std::nullopt;
    return WrittenDigits{whole, fraction};
}

TypedNumber refused(const QString &refusal)
{
    return TypedNumber{std::nullopt, refusal};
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
    const std::optional<WrittenDigits> digits = multiplier > 0 ? splitDigits(match.captured(1), multiplier > 1) : std::nullopt;
    if (!digits)
        return refused(QStringLiteral("“%1” is not an amount. Write it in numbers, %2.").arg(typed, amountExamples));
    if (digits->whole.size() > 16 || digits->fraction.size() > 9)
        return refused(QStringLiteral("That amount is too large. Write it in numbers, %1.").arg(amountExamples));
    const qint64 whole = digits->whole.toLongLong();
    if (whole > largestAmount / multiplier)
        return refused(QStringLiteral("That amount is too large. Write it in numbers, %1.").arg(amountExamples));
    qint64 value = whole * multiplier;
    if (!digits->fraction.isEmpty()) {
        qint64 scale = 1;
        for (qsizetype place = 0; place < digits->fraction.size(); ++place)
            scale *= 10;
        const qint64 fraction = digits->fraction.toLongLong();
        // A fraction of 9 digits times a billion stays within 64 bits.
        if (fraction * multiplier % scale != 0)
            return refused(QStringLiteral("Write a whole amount, %1.").arg(amountExamples));
        value += fraction * multiplier / scale;
    }
    if (value == 0)
        return refused(QStringLiteral("The amount must be more than 0."));
    return TypedNumber{value, {}};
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
    const std::optional<WrittenDigits> digits = splitDigits(typed, false);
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
