/*
 * Turns the text of select, filter and order parameters into SelectItem, FilterNode and OrderItem
 * values. Filters are read left to right through a cursor: a plain condition holds one operation,
 * while a logic tree recurses through its items and nested groups, and both end in the same
 * operator parser. Select lists have their own recursive reader, which works on text already
 * stripped of unquoted spaces. The public parsers return false with a message in error, and their
 * output may be partly filled by then. Column and table names are not checked against a schema
 * here.
 */
#include "RestQuery.h"

namespace {

// A cursor over the text of a logic tree or an in list.
class Cursor
{
public:
    // Keeps a pointer, so the text must outlive the cursor. A pointer instead of a reference also
    // keeps the class assignable, which parseTreeItems() needs when it adopts a probe.
    explicit Cursor(const QString &text) : m_text(&text) {}

    bool atEnd() const { return m_pos >= m_text->size(); }
    // At the end this gives a null QChar, which differs from the punctuation the parsers ask for,
    // so takeIf() fails there without a check of its own.
    QChar peek() const { return atEnd() ? QChar() : m_text->at(m_pos); }
    QChar take() { return atEnd() ? QChar() : m_text->at(m_pos++); }
    bool takeIf(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Takes the whole prefix or nothing: on a mismatch the position stays put, so callers can try
    // one keyword after another.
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
        // Stop characters count only at depth 0. With stops ",)" the text "f(x,y),z" yields
        // "f(x,y)": the inner comma and the closing parenthesis are met at depth 1, and the next
        // comma ends the value.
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
        // Running out of text before the closing quote returns false, with out holding what was
        // read so far. The text a\"b between quotes gives a"b.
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

// Reads "(v,v,...)" and leaves the cursor just after the closing parenthesis; what may follow is
// for the caller to check.
bool parseInList(Cursor &cursor, QStringList *values, QString *error)
{
    if (!cursor.takeIf(QLatin1Char('('))) {
        *error = QStringLiteral("an in list must be written in parentheses");
        return false;
    }
    // "()" is a valid list with no values. Past this point each comma promises another value, so
    // "(a,)" gives two: "a" and an empty one.
    if (cursor.takeIf(QLatin1Char(')')))
        return true;
    for (;;) {
        // Checked before a value is read, so a list of exactly MaxInListValues passes and the next
        // value is refused.
        if (values->size() >= RestQuery::MaxInListValues) {
            *error = QStringLiteral("an in list may hold at most %1 values").arg(RestQuery::MaxInListValues);
            return false;
        }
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
        // After a quoted value only a comma or a closing parenthesis may come, so text stuck to
        // the closing quote ends in the error below.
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
    // Toggles instead of setting, because parseTreeItem() may already have read a "not." before
    // the column: "not.a.not.eq.1" cancels out to a plain "a.eq.1". The node must therefore arrive
    // with its negated flag in a known state.
    if (cursor.takeIf(QLatin1String("not.")))
        node->negated = !node->negated;
    // Without a dot, until() runs to the end of the text and the takeIf() below fails, so a bare
    // "5" is reported as the operator "5".
    const QString op = cursor.until(QLatin1String("."));
    if (!cursor.takeIf(QLatin1Char('.')) || !RestQuery::isKnownOperator(op)) {
        *error = QStringLiteral("unknown or missing operator \"%1\"").arg(op);
        return false;
    }
    node->op = op;
    if (op == QLatin1String("in"))
        return parseInList(cursor, &node->values, error);
    // A plain parameter ends where its text ends, so commas, parentheses and quotes belong to the
    // operand: "eq.a,b" compares with "a,b". The same comma in a tree would start the next item,
    // unless the value is quoted or the comma stands inside parentheses.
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

// Declared ahead because parseNested() and parseTreeItems() call each other.
bool parseTreeItems(Cursor &cursor, int depth, FilterNode *parent, QString *error);

// Reads one "[not.]column.[not.]op.operand" and stops before the "," or ")" behind it.
bool parseTreeItem(Cursor &cursor, FilterNode *node, QString *error)
{
    node->negated = cursor.takeIf(QLatin1String("not."));
    node->kind = FilterNode::Kind::Condition;
    // Stopping at "," and ")" as well keeps a malformed item from swallowing its neighbour:
    // "(a,b.eq.1)" fails at "a" instead of reading "a,b" as a column.
    node->column = cursor.until(QLatin1String(".,)"));
    if (node->column.isEmpty() || !cursor.takeIf(QLatin1Char('.'))) {
        *error = QStringLiteral("a filter in a logic tree needs \"column.operator.value\"");
        return false;
    }
    return parseOperation(cursor, true, node, error);
}

// Tries to read "[not.]and(...)" or "[not.]or(...)". False has two meanings, told apart by error:
// still empty, the text is not a group and may be a condition; filled in, it is a broken group.
// The cursor may have moved past "not." either way, so it is called on a copy.
bool parseNested(Cursor &cursor, int depth, FilterNode *node, QString *error)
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
    // The outermost tree is level 1, so a group met at level 15 may still open level 16, and one
    // met at level 16 is refused before the recursion goes on.
    if (depth >= RestQuery::MaxNestingDepth) {
        *error = QStringLiteral("logic trees may be nested at most %1 levels deep").arg(RestQuery::MaxNestingDepth);
        return false;
    }
    if (!parseTreeItems(cursor, depth + 1, node, error))
        return false;
    if (!cursor.takeIf(QLatin1Char(')'))) {
        *error = QStringLiteral("a logic tree must end with \")\"");
        return false;
    }
    return true;
}

// Reads items up to the first one without a comma behind it and leaves the closing parenthesis to
// the caller. The error string must come in empty, since its content decides between a broken
// group and a plain condition.
bool parseTreeItems(Cursor &cursor, int depth, FilterNode *parent, QString *error)
{
    for (;;) {
        if (parent->children.size() >= RestQuery::MaxListItems) {
            *error = QStringLiteral("a logic tree may hold at most %1 items").arg(RestQuery::MaxListItems);
            return false;
        }
        FilterNode child;
        // The copy costs only a pointer and a position, as the text is shared. It is adopted after
        // a group was read in full; otherwise the condition is read from the untouched cursor,
        // including its "not.".
        Cursor probe = cursor;
        if (parseNested(probe, depth, &child, error)) {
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

// Drops whitespace outside double quotes, so "a, b" and "a,b" parse alike, while a quoted name
// keeps its spaces.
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

// Reads a select list in one pass over the text; `depth` counts the embeddings around it and
// `budget` the items the whole list may still hold.
class SelectReader
{
public:
    explicit SelectReader(const QString &text) : m_text(text) {}

    bool readAll(QList<SelectItem> *items, QString *error)
    {
        if (!readList(1, items, error))
            return false;
        // The top list stops at the first character it cannot use. For "a)b" that is the ")", and
        // the leftover text shows the imbalance.
        if (m_pos < m_text.size()) {
            *error = QStringLiteral("unbalanced parentheses in select");
            return false;
        }
        return true;
    }

private:
    bool readList(int depth, QList<SelectItem> *items, QString *error)
    {
        for (;;) {
            // One counter serves the whole select at every level: "a,b(c,d)" uses four of the
            // allowed items. Counting per list would let nesting multiply the limit.
            if (++m_itemCount > RestQuery::MaxListItems) {
                *error = QStringLiteral("a select list may hold at most %1 items").arg(RestQuery::MaxListItems);
                return false;
            }
            SelectItem item;
            const qsizetype start = m_pos;
            if (!readItem(depth, &item, error)) {
                // readItem() leaves error empty for plain syntax faults such as an empty name, and
                // this gives them a general message quoting at most 40 characters: "a,,b" is
                // reported near ",b".
                if (error->isEmpty())
                    *error = QStringLiteral("cannot read the select list near \"%1\"").arg(m_text.mid(start, 40));
                return false;
            }
            items->append(item);
            if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char(','))
                return true;
            ++m_pos;
        }
    }

    // The text up to the next "(", "," or ")" outside double quotes.
    QString readHead()
    {
        const qsizetype start = m_pos;
        bool inQuotes = false;
        for (; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('"'))
                inQuotes = !inQuotes;
            else if (!inQuotes && (c == QLatin1Char('(') || c == QLatin1Char(',') || c == QLatin1Char(')')))
                break;
        }
        return m_text.mid(start, m_pos - start);
    }

    // Reads one "[alias:]name" or "[alias:]relation[!hint](...)". The head is split first, then
    // the character that stopped it decides: an opening parenthesis makes it a relation, anything
    // else a column or star.
    bool readItem(int depth, SelectItem *item, QString *error)
    {
        QString head = readHead();
        const QString written = head;
        const qsizetype colon = head.indexOf(QLatin1Char(':'));
        // A first colon that begins "::" is a cast, not an alias, and is left in the head to be
        // refused below. In "x:a::text" the alias x is split off first and the rest still trips
        // the check.
        if (colon >= 0 && head.mid(colon, 2) != QLatin1String("::")) {
            item->alias = head.left(colon);
            head = head.mid(colon + 1);
        }
        if (head.contains(QLatin1String("::")) || head.contains(QLatin1String("->")) || head.startsWith(QLatin1String("..."))) {
            *error = QStringLiteral("casts, JSON paths and spreads are not supported in select: \"%1\"").arg(written);
            return false;
        }
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('(')) {
            if (head == QLatin1String("*")) {
                item->star = true;
                // A star stands for many columns, so one alias cannot name it, and "x:*" is
                // refused.
                return item->alias.isEmpty();
            }
            item->name = head;
            return !head.isEmpty();
        }
        if (depth >= RestQuery::MaxNestingDepth) {
            *error = QStringLiteral("embedded relations may be nested at most %1 levels deep").arg(RestQuery::MaxNestingDepth);
            return false;
        }
        ++m_pos;
        const qsizetype bang = head.indexOf(QLatin1Char('!'));
        item->isRelation = true;
        item->name = bang >= 0 ? head.left(bang) : head;
        item->hint = bang >= 0 ? head.mid(bang + 1) : QString();
        // "rel()" means the same as "rel(*)". It needs its own case because readList() would
        // demand an item and fail on the empty name.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(')')) {
            SelectItem star;
            star.star = true;
            item->children.append(star);
        } else if (!readList(depth + 1, &item->children, error)) {
            return false;
        }
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char(')')) {
            *error = QStringLiteral("unbalanced parentheses in select");
            return false;
        }
        ++m_pos;
        return true;
    }

    // Refers to the caller's string, which must live as long as the reader; parseSelect() keeps it
    // in a local.
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_itemCount = 0;
};

// Counts relations at every level: "a(b(c),d(e))" has three. The recursion is bounded because the
// reader has already limited the depth.
int embeddingCount(const QList<SelectItem> &items)
{
    int count = 0;
    for (const SelectItem &item : items) {
        if (item.isRelation)
            count += 1 + embeddingCount(item.children);
    }
    return count;
}

} // namespace

// Matches exactly, so "EQ" is refused. An operator added here passes the parser at once, so code
// that acts on FilterNode::op has to know it too.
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
    // A missing or blank select asks for every column, as "*" does.
    if (compact.isEmpty()) {
        SelectItem star;
        star.star = true;
        items->append(star);
        return true;
    }
    if (!SelectReader(compact).readAll(items, error))
        return false;
    if (embeddingCount(*items) > MaxEmbeddings) {
        *error = QStringLiteral("a select may embed at most %1 related tables").arg(MaxEmbeddings);
        return false;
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
    // Other operators consume the rest of the text, so leftovers can only follow an in list, as in
    // "in.(1,2)x".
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
    // The outer "and" or "or" comes from the caller as kind; the text holds just the parenthesised
    // items.
    Cursor cursor(text);
    if (!cursor.takeIf(QLatin1Char('('))) {
        *error = QStringLiteral("a logic tree must be written in parentheses");
        return false;
    }
    if (!parseTreeItems(cursor, 1, node, error))
        return false;
    if (!cursor.takeIf(QLatin1Char(')')) || !cursor.atEnd()) {
        *error = QStringLiteral("a logic tree must end with \")\"");
        return false;
    }
    return true;
}

bool RestQuery::parseOrder(const QString &text, QList<OrderItem> *items, QString *error)
{
    // Empty parts are skipped, so blank text or a trailing comma is no error and adds no item.
    for (const QString &part : withoutSpaces(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.split(QLatin1Char('.'));
        OrderItem item;
        item.column = pieces.first();
        // Modifiers may come in any order and the last of a kind wins. "a.desc.nullslast" sets
        // both settings, while a bare "a" stays ascending with default null placement.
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
