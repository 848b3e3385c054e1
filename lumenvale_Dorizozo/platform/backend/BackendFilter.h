// Row filters of a table query, built as values and rendered into the REST filter syntax
// with every value quoted as the protocol requires, so user text never changes a query's shape.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

// One value compared in a filter. UUIDs are written in lower case without braces, flags as
// true/false, dates as ISO 8601 in UTC with milliseconds, null as null.
class FilterValue
{
public:
    FilterValue(const QString &text) : m_text(text) {}
    FilterValue(const char *text) : m_text(QString::fromUtf8(text)) {}
    FilterValue(QLatin1String text) : m_text(text) {}
    FilterValue(bool flag) : m_text(flag ? QStringLiteral("true") : QStringLiteral("false")) {}
    FilterValue(int number) : m_text(QString::number(number)) {}
    FilterValue(qint64 number) : m_text(QString::number(number)) {}
    FilterValue(double number) : m_text(QString::number(number, 'g', 17)) {}
    FilterValue(const QUuid &uuid) : m_text(uuid.toString(QUuid::WithoutBraces)) {}
    FilterValue(const QDateTime &time) : m_text(time.toUTC().toString(Qt::ISODateWithMs)) {}
    FilterValue(std::nullptr_t) : m_text(QStringLiteral("null")) {}

    const QString &text() const { return m_text; }

private:
    QString m_text;
};

class BackendFilter
{
public:
    enum class Op { Eq, Neq, Gt, Gte, Lt, Lte, Like, Ilike, In, Is };
    enum class IsValue { Null, True, False, Unknown };

    static BackendFilter compare(const QString &column, Op op, const FilterValue &value);
    static BackendFilter eq(const QString &column, const FilterValue &value);
    static BackendFilter neq(const QString &column, const FilterValue &value);
    static BackendFilter gt(const QString &column, const FilterValue &value);
    static BackendFilter gte(const QString &column, const FilterValue &value);
    static BackendFilter lt(const QString &column, const FilterValue &value);
    static BackendFilter lte(const QString &column, const FilterValue &value);
    // Patterns: * or % matches any run of characters, _ one character. Wrap user text in
    // literal() so that it only ever matches itself.
    static BackendFilter like(const QString &column, const QString &pattern);
    static BackendFilter ilike(const QString &column, const QString &pattern);
    // Case-insensitive "column contains text", text taken literally.
    static BackendFilter containsText(const QString &column, const QString &text);
    static BackendFilter inValues(const QString &column, const QList<FilterValue> &values);
    static BackendFilter in(const QString &column, const QStringList &values);
    static BackendFilter is(const QString &column, IsValue value);
    // Logic groups: a row matches anyOf when one member matches, allOf when all do.
    static BackendFilter anyOf(const QList<BackendFilter> &members);
    static BackendFilter allOf(const QList<BackendFilter> &members);
    // The same filter with its sense reversed ("not").
    BackendFilter negated() const;

    // Escapes the pattern characters % _ and \ of user text for like/ilike, so that the text
    // matches only itself. The protocol turns every * of a pattern into %, and has no escape
    // for a literal *, so a * in the text becomes _ (one character: it still matches itself).
    static QString literal(const QString &text);
    // A value as it stands inside in.(...) and or=(...): double-quoted, with \ and " escaped,
    // whenever it holds a reserved character (, . : ( ) " \ or a space) or is empty.
    static QString quoted(const QString &value);

    bool isGroup() const { return m_kind != Kind::Comparison; }
    const QList<BackendFilter> &members() const { return m_members; }
    const QString &column() const { return m_column; }

    // The query item of this filter at the top level of a request: name and value, before
    // percent-encoding (e.g. {"user_id", "eq.abc"} or {"or", "(a.eq.1,b.eq.2)"}).
    std::pair<QString, QString> queryItem() const;
    // The filter inside a logic group (e.g. "a.eq.1", "or(a.eq.1,b.eq.2)").
    QString nested() const;

private:
    enum class Kind { Comparison, AnyOf, AllOf };
    BackendFilter() = default;
    QString operatorText(bool nestedValue) const;
    QString groupText() const;

    Kind m_kind = Kind::Comparison;
    bool m_negated = false;
    QString m_column;
    Op m_op = Op::Eq;
    QStringList m_values; // one value, or the list of in
    QList<BackendFilter> m_members;
};
