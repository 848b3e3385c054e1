#include "FilterSql.h"

#include "SqliteDatabase.h"
#include "ValueCodec.h"

namespace {

QString q(const QString &identifier) { return TableCatalogue::quoted(identifier); }

ApiError parseError(const QString &message) { return ApiError::badRequest(QStringLiteral("PGRST100"), message); }

QString comparison(const QString &op)
{
    if (op == QLatin1String("eq")) return QStringLiteral("=");
    if (op == QLatin1String("neq")) return QStringLiteral("<>");
    if (op == QLatin1String("gt")) return QStringLiteral(">");
    if (op == QLatin1String("gte")) return QStringLiteral(">=");
    if (op == QLatin1String("lt")) return QStringLiteral("<");
    return QStringLiteral("<=");
}

bool renderCondition(const TableInfo &table, const FilterNode &node, QString *sql, QVariantList *binds, ApiError *error)
{
    const ColumnInfo *column = table.column(node.column);
    if (!column) {
        *error = ApiError::unknownColumn(table.name, node.column);
        return false;
    }
    const QString name = q(column->name);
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
    if (node.op == QLatin1String("like")) {
        *sql = name + QStringLiteral(" LIKE ? ESCAPE '\\'");
        binds->append(FilterSql::likePattern(node.value));
        return true;
    }
    if (node.op == QLatin1String("ilike")) {
        // Search columns keep a folded copy, so the scan compares stored text only.
        const QString folded = table.isSearchColumn(column->name) ? q(TableCatalogue::shadowColumn(column->name))
                                                                   : QStringLiteral("dz_fold(%1)").arg(name);
        *sql = folded + QStringLiteral(" LIKE ? ESCAPE '\\'");
        binds->append(SqliteDatabase::fold(FilterSql::likePattern(node.value)));
        return true;
    }
    if (node.op == QLatin1String("in")) {
        if (node.values.isEmpty()) {
            *sql = QStringLiteral("0");
            return true;
        }
        QStringList marks;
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
    QVariant value;
    if (!ValueCodec::fromFilterText(*column, node.value, &value, error))
        return false;
    binds->append(value);
    *sql = QStringLiteral("%1 %2 ?").arg(name, comparison(node.op));
    return true;
}

} // namespace

bool FilterSql::isReservedKey(const QString &key)
{
    static const QStringList reserved = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                         QStringLiteral("offset"), QStringLiteral("on_conflict"),
                                         QStringLiteral("columns"), QStringLiteral("apikey")};
    return reserved.contains(key);
}

bool FilterSql::collect(const BackendRequest &request, FilterNode *root, ApiError *error)
{
    root->kind = FilterNode::Kind::And;
    for (const auto &[key, value] : request.query) {
        if (isReservedKey(key))
            continue;
        FilterNode node;
        QString message;
        bool ok;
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
                       ApiError *error)
{
    QString inner;
    if (node.kind == FilterNode::Kind::Condition) {
        if (!renderCondition(table, node, &inner, binds, error))
            return false;
    } else {
        QStringList parts;
        for (const FilterNode &child : node.children) {
            QString part;
            if (!render(table, child, &part, binds, error))
                return false;
            parts.append(part);
        }
        const bool isAnd = node.kind == FilterNode::Kind::And;
        inner = parts.isEmpty() ? QString(isAnd ? QStringLiteral("1") : QStringLiteral("0"))
                                : QLatin1Char('(') + parts.join(isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                + QLatin1Char(')');
    }
    *sql = node.negated ? QStringLiteral("NOT (%1)").arg(inner) : inner;
    return true;
}

QString FilterSql::likePattern(const QString &value)
{
    QString pattern = value;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    return pattern;
}
