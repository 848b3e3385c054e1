/*
 * Builds row filters as small trees and renders them as query text. The factories store column,
 * operator and raw value text, or the members of a group; quoting waits until rendering.
 * queryItem() renders a filter that stands alone in the request, nested() one inside a group, and
 * groupText() calls nested() for each member, so groups can hold groups. Pattern escaping is a
 * separate, earlier step: literal() is applied while a pattern is being put together.
 */
#include "platform/backend/BackendFilter.h"

namespace {

QString operatorName(BackendFilter::Op op)
{
    switch (op) {
    case BackendFilter::Op::Eq:
        return QStringLiteral("eq");
    case BackendFilter::Op::Neq:
        return QStringLiteral("neq");
    case BackendFilter::Op::Gt:
        return QStringLiteral("gt");
    case BackendFilter::Op::Gte:
        return QStringLiteral("gte");
    case BackendFilter::Op::Lt:
        return QStringLiteral("lt");
    case BackendFilter::Op::Lte:
        return QStringLiteral("lte");
    case BackendFilter::Op::Like:
        return QStringLiteral("like");
    case BackendFilter::Op::Ilike:
        return QStringLiteral("ilike");
    case BackendFilter::Op::In:
        return QStringLiteral("in");
    case BackendFilter::Op::Is:
        return QStringLiteral("is");
    }
    return {};
}

QString isValueName(BackendFilter::IsValue value)
{
    switch (value) {
    case BackendFilter::IsValue::Null:
        return QStringLiteral("null");
    case BackendFilter::IsValue::True:
        return QStringLiteral("true");
    case BackendFilter::IsValue::False:
        return QStringLiteral("false");
    case BackendFilter::IsValue::Unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// An empty value needs quotes to be visible between separators. White space and control characters
// count as reserved too.
bool needsQuotes(const QString &value)
{
    if (value.isEmpty())
        return true;
    static const QString reserved = QStringLiteral(",.:()\"\\{}");
    for (const QChar c : value) {
        if (reserved.contains(c) || c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

BackendFilter BackendFilter::compare(const QString &column, Op op, const FilterValue &value)
{
    BackendFilter filter;
    filter.m_column = column;
    filter.m_op = op;
    // The value's type is gone from here on: a null FilterValue renders as "eq.null", while is()
    // with IsValue::Null renders "is.null".
    filter.m_values = {value.text()};
    return filter;
}

BackendFilter BackendFilter::eq(const QString &column, const FilterValue &value)
{
    return compare(column, Op::Eq, value);
}

BackendFilter BackendFilter::neq(const QString &column, const FilterValue &value)
{
    return compare(column, Op::Neq, value);
}

BackendFilter BackendFilter::gt(const QString &column, const FilterValue &value)
{
    return compare(column, Op::Gt, value);
}

BackendFilter BackendFilter::gte(const QString &column, const FilterValue &value)
{
    return compare(column, Op::Gte, value);
}

BackendFilter BackendFilter::lt(const QString &column, const FilterValue &value)
{
    return compare(column, Op::Lt, value);
}

BackendFilter BackendFilter::lte(const QString &column, const FilterValue &value)
{
    return compare(column, Op::Lte, value);
}

BackendFilter BackendFilter::like(const QString &column, const QString &pattern)
{
    // The pattern is stored unchanged, so any wildcard in it stays active.
    return compare(column, Op::Like, pattern);
}

BackendFilter BackendFilter::ilike(const QString &column, const QString &pattern)
{
    return compare(column, Op::Ilike, pattern);
}

BackendFilter BackendFilter::containsText(const QString &column, const QString &text)
{
    // Just the inner text is escaped, so the two outer stars remain wildcards: "50%" becomes
    // "*50\%*".
    return ilike(column, QLatin1Char('*') + literal(text) + QLatin1Char('*'));
}

BackendFilter BackendFilter::inValues(const QString &column, const QList<FilterValue> &values)
{
    BackendFilter filter;
    filter.m_column = column;
    filter.m_op = Op::In;
    // An empty list is kept as it is and renders as "in.()".
    for (const FilterValue &value : values)
        filter.m_values.append(value.text());
    return filter;
}

BackendFilter BackendFilter::in(const QString &column, const QStringList &values)
{
    BackendFilter filter;
    filter.m_column = column;
    filter.m_op = Op::In;
    filter.m_values = values;
    return filter;
}

BackendFilter BackendFilter::is(const QString &column, IsValue value)
{
    BackendFilter filter;
    filter.m_column = column;
    filter.m_op = Op::Is;
    filter.m_values = {isValueName(value)};
    return filter;
}

BackendFilter BackendFilter::anyOf(const QList<BackendFilter> &members)
{
    BackendFilter filter;
    filter.m_kind = Kind::AnyOf;
    filter.m_members = members;
    return filter;
}

BackendFilter BackendFilter::allOf(const QList<BackendFilter> &members)
{
    BackendFilter filter;
    filter.m_kind = Kind::AllOf;
    filter.m_members = members;
    return filter;
}

BackendFilter BackendFilter::negated() const
{
    BackendFilter filter = *this;
    // Toggles instead of setting, so negating twice gives back the original sense.
    filter.m_negated = !m_negated;
    return filter;
}

QString BackendFilter::literal(const QString &text)
{
    QString escaped;
    // Each character yields at most two, so this reserves for the worst case.
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        // The test looks at the original character, so the _ written in place of a * gets no
        // backslash and stays a wildcard: "a_b*" becomes "a\_b_".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c == QLatin1Char('*') ? QLatin1Char('_') : c);
    }
    return escaped;
}

QString BackendFilter::quoted(const QString &value)
{
    // A plain value passes through unchanged: abc stays abc, a,b becomes "a,b", and a quote or
    // backslash inside gets a backslash before it.
    if (!needsQuotes(value))
        return value;
    QString result = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            result.append(QLatin1Char('\\'));
        result.append(c);
    }
    result.append(QLatin1Char('"'));
    return result;
}

QString BackendFilter::operatorText(bool nestedValue) const
{
    QString text = m_negated ? QStringLiteral("not.") : QString();
    text += operatorName(m_op) + QLatin1Char('.');
    // List items are quoted whatever nestedValue says, because commas and parentheses delimit the
    // list even at the top level: the values a and b,c give in.(a,"b,c").
    if (m_op == Op::In) {
        QStringList items;
        for (const QString &value : m_values)
            items.append(quoted(value));
        return text + QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // value(0) gives an empty string when the list is empty, where an index would be out of range.
    const QString value = m_values.value(0);
    // The value is one of the fixed words from isValueName(), so it needs no quotes.
    if (m_op == Op::Is)
        return text + value;
    // At the top level the value runs to the end of the query item, and added quotes would become
    // part of it. Inside a group a comma would end the member, so a,b is written eq.a,b alone but
    // eq."a,b" when nested.
    return text + (nestedValue ? quoted(value) : value);
}

QString BackendFilter::groupText() const
{
    QStringList parts;
    for (const BackendFilter &member : m_members)
        parts.append(member.nested());
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::pair<QString, QString> BackendFilter::queryItem() const
{
    if (m_kind == Kind::Comparison)
        return {m_column, operatorText(false)};
    // A group has no column, so its operator takes the name's place and carries the negation:
    // {"not.or", "(a.eq.1,b.eq.2)"}.
    const QString name = m_kind == Kind::AnyOf ? QStringLiteral("or") : QStringLiteral("and");
    return {m_negated ? QStringLiteral("not.") + name : name, groupText()};
}

QString BackendFilter::nested() const
{
    if (m_kind == Kind::Comparison)
        return m_column + QLatin1Char('.') + operatorText(true);
    const QString name = m_kind == Kind::AnyOf ? QStringLiteral("or") : QStringLiteral("and");
    // Unlike a comparison, a nested group has no dot before its parenthesis:
    // not.and(a.gt.1,b.eq.2).
    return (m_negated ? QStringLiteral("not.") : QString()) + name + groupText();
}
