#include "RestQuery.h"

namespace {

// A cursor over the text of a logic tree or an in list.
class Cursor
{
public:
    explicit Cursor(const QString &text) : m_text(&text) {}

    bool atEnd() const { return m_pos >= m_text->size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text->at(m_pos); }
    QChar take() { return atEnd() ? QChar() : m_text->at(m_pos++); }
    bool takeIf(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool takeIf(QLatin1String prefix)
    {
        if (!QStringView(*m_text).mid(m_pos).startsWith(prefix))
            return false;
        m_pos += prefix.size();
        return true;
    }
    // Text up to (not including) the first of the stop characters outside parentheses.
    QString until(QLatin1String stops)
    {
        QString out;
        int depth = 0;
        while (!atEnd()) {
            const QChar c = peek();
            if (depth == 0 && stops.contains(c))
                break;
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            out.append(take());
        }
        return out;
    }
    // A double-quoted value; a backslash takes the next character as it is.
    bool quoted(QString *out)
    {
        if (!takeIf(QLatin1Char('"')))
            return false;
        while (!atEnd()) {
            QChar c = take();
            if (c == QLatin1Char('\\')) {
                if (atEnd())
                    return false;
                out->append(take());
            } else if (c == QLatin1Char('"')) {
                return true;
            } else {
                out->append(c);
            }
        }
        return false;
    }

private:
    const QString *m_text;
    qsizetype m_pos = 0;
};

bool parseInList(Cursor &cursor, QStringList *values, QString *error)
{
    if (!cursor.takeIf(QLatin1Char('('))) {
        *error = QStringLiteral("an in list must be written in parentheses");
        return false;
    }
    if (cursor.takeIf(QLatin1Char(')')))
        return true;
    for (;;) {
        QString value;
        if (cursor.peek() == QLatin1Char('"')) {
            if (!cursor.quoted(&value)) {
                *error = QStringLiteral("unterminated quoted value in an in list");
                return false;
            }
        } else {
            value = cursor.until(QLatin1String(",)"));
        }
        values->append(value);
        if (cursor.takeIf(QLatin1Char(',')))
            continue;
        if (cursor.takeIf(QLatin1Char(')')))
            return true;
        *error = QStringLiteral("an in list must end with \")\"");
        return false;
    }
}

// "[not.]op.operand" after the column; `inTree` says the operand ends at "," or ")".
bool parseOperation(Cursor &cursor, bool inTree, FilterNode *node, QString *error)
{
    if (cursor.takeIf(QLatin1String("not.")))
        node->negated = !node->negated;
    const QString op = cursor.until(QLatin1String("."));
    if (!cursor.takeIf(QLatin1Char('.')) || !RestQuery::isKnownOperator(op)) {
        *error = QStringLiteral("unknown or missing operator \"%1\"").arg(op);
        return false;
    }
    node->op = op;
    if (op == QLatin1String("in"))
        return parseInList(cursor, &node->values, error);
    if (!inTree) {
        while (!cursor.atEnd())
            node->value.append(cursor.take());
        return true;
    }
    if (cursor.peek() == QLatin1Char('"')) {
        if (!cursor.quoted(&node->value)) {
            *error = QStringLiteral("unterminated quoted value");
            return false;
        }
        return true;
    }
    node->value = cursor.until(QLatin1String(",)"));
    return true;
}

bool parseTreeItems(Cursor &cursor, FilterNode *parent, QString *error);

bool parseTreeItem(Cursor &cursor, FilterNode *node, QString *error)
{
    node->negated = cursor.takeIf(QLatin1String("not."));
    node->kind = FilterNode::Kind::Condition;
    node->column = cursor.until(QLatin1String(".,)"));
    if (node->column.isEmpty() || !cursor.takeIf(QLatin1Char('.'))) {
        *error = QStringLiteral("a filter in a logic tree needs \"column.operator.value\"");
        return false;
    }
    return parseOperation(cursor, true, node, error);
}

bool parseNested(Cursor &cursor, FilterNode *node, QString *error)
{
    const bool negated = cursor.takeIf(QLatin1String("not."));
    FilterNode::Kind kind;
    if (cursor.takeIf(QLatin1String("and(")))
        kind = FilterNode::Kind::And;
    else if (cursor.takeIf(QLatin1String("or(")))
        kind = FilterNode::Kind::Or;
    else
        return false;
    node->kind = kind;
    node->negated = negated;
    if (!parseTreeItems(cursor, node, error))
        return false;
    if (!cursor.takeIf(QLatin1Char(')'))) {
        *error = QStringLiteral("a logic tree must end with \")\"");
        return false;
    }
    return true;
}

bool parseTreeItems(Cursor &cursor, FilterNode *parent, QString *error)
{
    for (;;) {
        FilterNode child;
        Cursor probe = cursor;
        if (parseNested(probe, &child, error)) {
            cursor = probe;
        } else {
            if (!error->isEmpty())
                return false;
            child = FilterNode();
            if (!parseTreeItem(cursor, &child, error))
                return false;
        }
        parent->children.append(child);
        if (!cursor.takeIf(QLatin1Char(',')))
            return true;
    }
}

QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        if (!inQuotes) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                parts.append(current);
                current.clear();
                continue;
            }
        }
        current.append(c);
    }
    parts.append(current);
    return parts;
}

QString withoutSpaces(const QString &text)
{
    QString out;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        if (!inQuotes && c.isSpace())
            continue;
        out.append(c);
    }
    return out;
}

bool parseSelectItem(const QString &text, SelectItem *item, QString *error)
{
    QString body = text;
    const qsizetype open = body.indexOf(QLatin1Char('('));
    QString head = open >= 0 ? body.left(open) : body;
    const qsizetype colon = head.indexOf(QLatin1Char(':'));
    if (colon >= 0 && head.mid(colon, 2) != QLatin1String("::")) {
        item->alias = head.left(colon);
        head = head.mid(colon + 1);
    }
    if (head.contains(QLatin1String("::")) || head.contains(QLatin1String("->")) || head.startsWith(QLatin1String("..."))) {
        *error = QStringLiteral("casts, JSON paths and spreads are not supported in select: \"%1\"").arg(text);
        return false;
    }
    if (open < 0) {
        if (head == QLatin1String("*")) {
            item->star = true;
            return item->alias.isEmpty();
        }
        item->name = head;
        return !head.isEmpty();
    }
    if (!body.endsWith(QLatin1Char(')'))) {
        *error = QStringLiteral("unbalanced parentheses in select");
        return false;
    }
    const qsizetype bang = head.indexOf(QLatin1Char('!'));
    item->isRelation = true;
    item->name = bang >= 0 ? head.left(bang) : head;
    item->hint = bang >= 0 ? head.mid(bang + 1) : QString();
    const QString inner = body.mid(open + 1, body.size() - open - 2);
    return RestQuery::parseSelect(inner.isEmpty() ? QStringLiteral("*") : inner, &item->children, error);
}

} // namespace

bool RestQuery::isKnownOperator(const QString &op)
{
    static const QStringList known = {QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("gt"),
                                      QStringLiteral("gte"), QStringLiteral("lt"), QStringLiteral("lte"),
                                      QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("in"),
                                      QStringLiteral("is")};
    return known.contains(op);
}

bool RestQuery::parseSelect(const QString &text, QList<SelectItem> *items, QString *error)
{
    const QString compact = withoutSpaces(text);
    if (compact.isEmpty()) {
        SelectItem star;
        star.star = true;
        items->append(star);
        return true;
    }
    for (const QString &part : splitTopLevel(compact)) {
        SelectItem item;
        if (part.isEmpty() || !parseSelectItem(part, &item, error)) {
            if (error->isEmpty())
                *error = QStringLiteral("cannot read the select list near \"%1\"").arg(part);
            return false;
        }
        items->append(item);
    }
    return true;
}

bool RestQuery::parseCondition(const QString &column, const QString &text, FilterNode *node, QString *error)
{
    node->kind = FilterNode::Kind::Condition;
    node->column = column;
    Cursor cursor(text);
    if (!parseOperation(cursor, false, node, error))
        return false;
    if (!cursor.atEnd()) {
        *error = QStringLiteral("unexpected text after the in list of \"%1\"").arg(column);
        return false;
    }
    return true;
}

bool RestQuery::parseLogicTree(FilterNode::Kind kind, bool negated, const QString &text, FilterNode *node,
                               QString *error)
{
    node->kind = kind;
    node->negated = negated;
    Cursor cursor(text);
    if (!cursor.takeIf(QLatin1Char('('))) {
        *error = QStringLiteral("a logic tree must be written in parentheses");
        return false;
    }
    if (!parseTreeItems(cursor, node, error))
        return false;
    if (!cursor.takeIf(QLatin1Char(')')) || !cursor.atEnd()) {
        *error = QStringLiteral("a logic tree must end with \")\"");
        return false;
    }
    return true;
}

bool RestQuery::parseOrder(const QString &text, QList<OrderItem> *items, QString *error)
{
    for (const QString &part : withoutSpaces(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.split(QLatin1Char('.'));
        OrderItem item;
        item.column = pieces.first();
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QString &modifier = pieces.at(i);
            if (modifier == QLatin1String("asc"))
                item.descending = false;
            else if (modifier == QLatin1String("desc"))
                item.descending = true;
            else if (modifier == QLatin1String("nullsfirst"))
                item.nulls = OrderItem::Nulls::First;
            else if (modifier == QLatin1String("nullslast"))
                item.nulls = OrderItem::Nulls::Last;
            else {
                *error = QStringLiteral("unknown order modifier \"%1\"").arg(modifier);
                return false;
            }
        }
        items->append(item);
    }
    return true;
}
