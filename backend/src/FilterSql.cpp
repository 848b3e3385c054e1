/*
 * Turns a request's query parameters into a tree of filter nodes, and that tree into SQL text with
 * "?" marks and a list of values to bind. Rendering walks the tree depth first and adds values in
 * the order their marks appear, so text and values must stay in step. At each node the shared
 * contains-search is tried first, by trigram index or by one call per row, and then the plain
 * form. The whole-search functions render nothing: they recognise a filter made of a single
 * contains-search. A failed render can leave values behind in the list, so the caller must drop
 * it.
 */
#include "FilterSql.h"

#include "SearchGrams.h"
#include "SqliteDatabase.h"
#include "TrigramIndex.h"
#include "ValueCodec.h"

#include <QSet>

namespace {

using sql_text::q;

ApiError parseError(const QString &message) { return ApiError::badRequest(QStringLiteral("PGRST100"), message); }

// Whatever is not listed ends as "<=", so a new operator needs its own branch here or an earlier
// one in renderCondition.
QString comparison(const QString &op)
{
    if (op == QLatin1String("eq")) return QStringLiteral("=");
    if (op == QLatin1String("neq")) return QStringLiteral("<>");
    if (op == QLatin1String("gt")) return QStringLiteral(">");
    if (op == QLatin1String("gte")) return QStringLiteral(">=");
    if (op == QLatin1String("lt")) return QStringLiteral("<");
    return QStringLiteral("<=");
}

// The folded text an ilike compares: the stored folded copy of a search column, else folded now.
QString foldedExpression(const TableInfo &table, const ColumnInfo &column)
{
    return table.isSearchColumn(column.name) ? q(TableCatalogue::shadowColumn(column.name))
                                             : QStringLiteral("dz_fold(%1)").arg(q(column.name));
}

// The folded needle of an ilike that only asks "contains" ("*text*" without other wildcards).
bool containsNeedle(const FilterNode &node, QString *needle)
{
    // A negated condition is refused here, so callers need not test a single condition for its own
    // NOT. The needle is written only on success and is then never empty, which lets callers use
    // isNull() to tell the outcomes apart.
    if (node.kind != FilterNode::Kind::Condition || node.negated || node.op != QLatin1String("ilike"))
        return false;
    // For example "*bank*" becomes "%bank%" and yields "bank". "**" becomes "%%", which is too
    // short, and "*ba*nk*" keeps a "%" inside, so both stay ordinary patterns. A "_" or a
    // backslash has a meaning in LIKE that a plain substring search would lose.
    const QString pattern = SqliteDatabase::fold(FilterSql::likePattern(node.value));
    const QString inner = pattern.mid(1, pattern.size() - 2);
    if (pattern.size() <= 2 || !pattern.startsWith(QLatin1Char('%')) || !pattern.endsWith(QLatin1Char('%'))
        || inner.contains(QLatin1Char('%')) || inner.contains(QLatin1Char('_')) || inner.contains(QLatin1Char('\\')))
        return false;
    *needle = inner;
    return true;
}

// Whether the trigram index can answer a contains-search of the needle over the columns: every
// column is a search column, the needle holds at least one trigram, and no NOT encloses the
// search (the index says "no" where a scan of a missing value says NULL, which a NOT tells apart).
bool trigramAnswers(const TableInfo &table, const QStringList &columns, const QString &needle, bool positive)
{
    // Length is counted in code points, not UTF-16 units, so a character stored as a surrogate
    // pair counts once.
    if (!positive || needle.toUcs4().size() < TableCatalogue::TrigramLength)
        return false;
    for (const QString &column : columns) {
        if (!table.isSearchColumn(column))
            return false;
    }
    return true;
}

// A contains-search read from the trigram index, when there is one and it finds few rows; else
// the caller renders the scan, whose page in name order ends after the first dense matches.
bool renderFromTrigrams(const TableInfo &table, const QStringList &columns, const QString &needle, bool positive,
                        TrigramIndex *index, QString *sql, QVariantList *binds)
{
    // On false, neither the SQL nor the values have been touched, so the caller can go on to
    // render its scan into the same variables.
    if (!index || !trigramAnswers(table, columns, needle, positive))
        return false;
    const TrigramMatch match = TrigramIndex::match(columns, needle);
    if (!index->findsFewRows(table, match))
        return false;
    *sql = TrigramIndex::rowidCondition(table, match);
    binds->append(match.binds());
    return true;
}

// or=(a.ilike.*x*,b.ilike.*x*,...): the columns and the needle they share.
bool containsAnyOf(const TableInfo &table, const FilterNode &node, QStringList *columns, QString *needle)
{
    // The node's own NOT is not looked at, so callers must test it. Both outputs must come in
    // empty, and after a false they may be partly filled and must not be used.
    if (node.kind != FilterNode::Kind::Or || node.children.size() < 2)
        return false;
    for (const FilterNode &child : node.children) {
        QString childNeedle;
        const ColumnInfo *column = table.column(child.column);
        // The first child sets the needle and the later ones must repeat it:
        // or=(a.ilike.*x*,b.ilike.*y*) is refused at its second child and rendered as two separate
        // conditions.
        if (!column || !containsNeedle(child, &childNeedle) || (!needle->isNull() && childNeedle != *needle))
            return false;
        *needle = childNeedle;
        columns->append(column->name);
    }
    return true;
}

// Whether the columns, in any order and with repeats, are exactly the table's search text columns.
bool coversSearchText(const TableInfo &table, const QStringList &columns)
{
    if (table.searchTextColumns.isEmpty())
        return false;
    // As sets, the columns (b, a, a) equal the search text columns (a, b).
    const QSet<QString> asked(columns.begin(), columns.end());
    return asked == QSet<QString>(table.searchTextColumns.begin(), table.searchTextColumns.end());
}

// or=(a.ilike.*x*,b.ilike.*x*,...) as one call per row. Over exactly the search text columns
// that call reads the one joined search text. It answers "no" where the per-column call may
// answer NULL (no match and a column NULL); both drop the row, so the joined text stands in
// only where no NOT above could tell them apart (`positive`).
bool renderContainsAny(const TableInfo &table, const FilterNode &node, bool positive, TrigramIndex *index, QString *sql,
                       QVariantList *binds)
{
    QString needle;
    QStringList columns;
    if (!containsAnyOf(table, node, &columns, &needle))
        return false;
    // The caller puts the NOT of this node around the result, so the node's own negation counts
    // here as much as one further up.
    if (renderFromTrigrams(table, columns, needle, positive && !node.negated, index, sql, binds))
        return true;
    QStringList expressions;
    for (const QString &column : std::as_const(columns))
        expressions.append(foldedExpression(table, *table.column(column)));
    // A needle holding the separator could match across the border of two joined columns, where
    // neither column contains it, so it goes to the per-column call.
    if (positive && !node.negated && !needle.contains(TableCatalogue::SearchTextSeparator) && coversSearchText(table, columns))
        expressions = QStringList{q(TableCatalogue::searchTextColumn())};
    *sql = QStringLiteral("dz_contains_any(?, %1)").arg(expressions.join(QStringLiteral(", ")));
    binds->append(needle);
    return true;
}

// Renders the condition without its own NOT, which renderNode adds around the result.
bool renderCondition(const TableInfo &table, const FilterNode &node, bool positive, TrigramIndex *index, QString *sql,
                     QVariantList *binds, ApiError *error)
{
    const ColumnInfo *column = table.column(node.column);
    if (!column) {
        *error = ApiError::unknownColumn(table.name, node.column);
        return false;
    }
    const QString name = q(column->name);
    // The IS NOT NULL guard makes a missing value answer 0 instead of NULL, so a negated "is true"
    // keeps the rows where the column is missing: NOT (0) is 1, while NOT (NULL) would drop them.
    if (node.op == QLatin1String("is")) {
        const QString value = node.value.toLower();
        if (value == QLatin1String("null") || value == QLatin1String("unknown"))
            *sql = name + QStringLiteral(" IS NULL");
        else if (value == QLatin1String("true"))
            *sql = QStringLiteral("(%1 IS NOT NULL AND %1 <> 0)").arg(name);
        else if (value == QLatin1String("false"))
            *sql = QStringLiteral("(%1 IS NOT NULL AND %1 = 0)").arg(name);
        else {
            *error = parseError(QStringLiteral("\"is\" takes null, true, false or unknown, not \"%1\"").arg(node.value));
            return false;
        }
        return true;
    }
    // SQLite's LIKE has no escape character unless one is named. With the clause, the value
    // "50\%*" becomes "50\%%" and finds texts beginning with "50%".
    if (node.op == QLatin1String("like")) {
        *sql = name + QStringLiteral(" LIKE ? ESCAPE '\\'");
        binds->append(FilterSql::likePattern(node.value));
        return true;
    }
    if (node.op == QLatin1String("ilike")) {
        QString needle;
        // `positive` can be passed on unchanged, because containsNeedle has already turned down a
        // negated condition.
        if (containsNeedle(node, &needle) && renderFromTrigrams(table, {column->name}, needle, positive, index, sql, binds))
            return true;
        // A needle that the index did not take is searched for literally: instr gives the position
        // counted from 1, or 0 when there is none. A null needle means a pattern with other
        // wildcards or a negated condition, and that needs LIKE on folded text.
        if (!needle.isNull()) {
            *sql = QStringLiteral("instr(%1, ?) > 0").arg(foldedExpression(table, *column));
            binds->append(needle);
        } else {
            *sql = foldedExpression(table, *column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
            binds->append(SqliteDatabase::fold(FilterSql::likePattern(node.value)));
        }
        return true;
    }
    if (node.op == QLatin1String("in")) {
        // No value can be in an empty list, so the condition is plainly false. Under a NOT it
        // keeps all rows, even those where the column is missing.
        if (node.values.isEmpty()) {
            *sql = QStringLiteral("0");
            return true;
        }
        QStringList marks;
        // Each value adds one mark, so three values give IN (?,?,?). One that does not fit the
        // column's type refuses the whole filter.
        for (const QString &text : node.values) {
            QVariant value;
            if (!ValueCodec::fromFilterText(*column, text, &value, error))
                return false;
            binds->append(value);
            marks.append(QStringLiteral("?"));
        }
        *sql = QStringLiteral("%1 IN (%2)").arg(name, marks.join(QLatin1Char(',')));
        return true;
    }
    // The remaining operators compare with one value converted to the column's type. A missing
    // column value makes the comparison NULL, so "neq" drops such rows too.
    QVariant value;
    if (!ValueCodec::fromFilterText(*column, node.value, &value, error))
        return false;
    binds->append(value);
    *sql = QStringLiteral("%1 %2 ?").arg(name, comparison(node.op));
    return true;
}

// The one condition a request's filter consists of, if it is one.
const FilterNode *onlyFilter(const FilterNode &root)
{
    // Two parameters give the root two children and so no single filter, while one or=(...) is a
    // single child however many conditions it holds.
    if (root.kind != FilterNode::Kind::And || root.negated || root.children.size() != 1)
        return nullptr;
    return &root.children.front();
}

} // namespace

bool FilterSql::isReservedKey(const QString &key)
{
    // collect passes over these keys, so a column with one of these names cannot be filtered by a
    // parameter of its own. The match is exact, including letter case.
    static const QStringList reserved = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                         QStringLiteral("offset"), QStringLiteral("on_conflict"),
                                         QStringLiteral("columns"), QStringLiteral("apikey")};
    return reserved.contains(key);
}

// The parameters become children of one AND, and a repeated key adds another condition:
// age=gte.18&age=lt.65 gives two children. The children are appended without clearing the list, so
// the root should come in fresh.
bool FilterSql::collect(const BackendRequest &request, FilterNode *root, ApiError *error)
{
    root->kind = FilterNode::Kind::And;
    for (const auto &[key, value] : request.query) {
        if (isReservedKey(key))
            continue;
        FilterNode node;
        QString message;
        bool ok;
        // SQLite's text functions and the search index end a text at a NUL.
        if (value.contains(QChar(0))) {
            *error = parseError(QStringLiteral("\"%1\" could not be read: a filter may not hold a NUL character").arg(key));
            return false;
        }
        // These keys are tested before the dot below, since "not.or" and "not.and" hold a dot
        // themselves and would be refused as filters on embedded tables.
        if (key == QLatin1String("or") || key == QLatin1String("and") || key == QLatin1String("not.or")
            || key == QLatin1String("not.and")) {
            const bool negated = key.startsWith(QLatin1String("not."));
            const auto kind = key.endsWith(QLatin1String("or")) ? FilterNode::Kind::Or : FilterNode::Kind::And;
            ok = RestQuery::parseLogicTree(kind, negated, value, &node, &message);
        } else if (key.contains(QLatin1Char('.'))) {
            *error = parseError(QStringLiteral("filters on embedded tables are not supported: \"%1\"").arg(key));
            return false;
        } else {
            ok = RestQuery::parseCondition(key, value, &node, &message);
        }
        if (!ok) {
            *error = parseError(QStringLiteral("\"%1\" could not be read: %2").arg(key, message));
            return false;
        }
        root->children.append(node);
    }
    return true;
}

bool FilterSql::render(const TableInfo &table, const FilterNode &node, QString *sql, QVariantList *binds,
                       ApiError *error, TrigramIndex *index)
{
    // Nothing encloses the root, so the walk starts out positive.
    return renderNode(table, node, true, index, sql, binds, error);
}

TrigramMatch FilterSql::wholeSearchMatch(const TableInfo &table, const FilterNode &root)
{
    const FilterNode *whole = onlyFilter(root);
    if (!whole)
        return {};
    const FilterNode &search = *whole;
    QStringList columns;
    QString needle;
    // A group fails this test, because containsNeedle takes only conditions, and goes on to the
    // branch below with the needle still null.
    if (const ColumnInfo *column = table.column(search.column); column && containsNeedle(search, &needle))
        columns.append(column->name);
    else if (search.negated || !containsAnyOf(table, search, &columns, &needle))
        return {};
    // Passing true is right here: a negated root or search has already been turned away above.
    return trigramAnswers(table, columns, needle, true) ? TrigramIndex::match(columns, needle) : TrigramMatch();
}

QString FilterSql::wholeSearchTextNeedle(const TableInfo &table, const FilterNode &root)
{
    const FilterNode *search = onlyFilter(root);
    QStringList columns;
    QString needle;
    // There is no lower limit on the length here, so a needle too short for a trigram, which
    // wholeSearchMatch turns down, can still be returned.
    if (!search || search->negated || !containsAnyOf(table, *search, &columns, &needle) || !coversSearchText(table, columns)
        || needle.contains(TableCatalogue::SearchTextSeparator) || needle.toUcs4().size() > SearchGrams::MaxLength)
        return {};
    return needle;
}

bool FilterSql::renderNode(const TableInfo &table, const FilterNode &node, bool positive, TrigramIndex *index, QString *sql,
                           QVariantList *binds, ApiError *error)
{
    QString inner;
    // When this declines it has added no values, so the general path below starts with the list as
    // it was.
    if (renderContainsAny(table, node, positive, index, &inner, binds)) {
        *sql = node.negated ? QStringLiteral("NOT (%1)").arg(inner) : inner;
        return true;
    }
    if (node.kind == FilterNode::Kind::Condition) {
        if (!renderCondition(table, node, positive, index, &inner, binds, error))
            return false;
    } else {
        QStringList parts;
        for (const FilterNode &child : node.children) {
            QString part;
            // Once a NOT has been passed, everything below it stays non-positive. A second NOT
            // does not restore it, because the difference between NULL and false still shows
            // through the first.
            if (!renderNode(table, child, positive && !node.negated, index, &part, binds, error))
                return false;
            parts.append(part);
        }
        const bool isAnd = node.kind == FilterNode::Kind::And;
        // An empty group takes the neutral value of its operator: AND of nothing is true, so a
        // request without filters keeps every row, and OR of nothing is false. The parentheses
        // keep an OR group whole inside an AND, as in (x = ? AND (y = ? OR z = ?)).
        inner = parts.isEmpty() ? QString(isAnd ? QStringLiteral("1") : QStringLiteral("0"))
                                : QLatin1Char('(') + parts.join(isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                + QLatin1Char(')');
    }
    *sql = node.negated ? QStringLiteral("NOT (%1)").arg(inner) : inner;
    return true;
}

QString FilterSql::likePattern(const QString &value)
{
    // Only "*" is replaced, so "jo*n" becomes "jo%n". A "%", "_" or backslash in the value passes
    // through and keeps its meaning in LIKE.
    QString pattern = value;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    return pattern;
}
