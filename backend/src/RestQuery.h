// The parsed form of a REST table request's query: select list with embedded relations, filter
// tree (plain filters, not., or=/and= trees with the protocol's quoting rules) and ordering.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct SelectItem
{
    QString name;   // column or related table
    QString alias;  // key in the answer; empty: the name
    QString hint;   // "rel!hint(...)": the linking column
    bool star = false;
    bool isRelation = false;
    QList<SelectItem> children;

    QString key() const { return alias.isEmpty() ? name : alias; }
};

struct FilterNode
{
    enum class Kind { Condition, And, Or };
    Kind kind = Kind::And;
    bool negated = false;
    QString column;
    QString op;          // eq, neq, gt, gte, lt, lte, like, ilike, in, is
    QString value;       // operand, unquoted
    QStringList values;  // the in list, unquoted
    QList<FilterNode> children;
};

struct OrderItem
{
    enum class Nulls { Default, First, Last };
    QString column;
    bool descending = false;
    Nulls nulls = Nulls::Default;
};

class RestQuery
{
public:
    // Bounds on what one request may ask for: deeper trees or longer lists are refused (400)
    // before anything recursive or quadratic could run on them.
    static constexpr int MaxNestingDepth = 16;
    static constexpr int MaxListItems = 500;
    static constexpr int MaxInListValues = 10000;
    // Related tables embedded in one select, at every level: each copies related rows into the answer.
    static constexpr int MaxEmbeddings = 20;

    static bool parseSelect(const QString &text, QList<SelectItem> *items, QString *error);
    // A plain filter parameter: key "col", value "[not.]op.operand".
    static bool parseCondition(const QString &column, const QString &text, FilterNode *node, QString *error);
    // An or=/and= parameter value: "(item,item,...)".
    static bool parseLogicTree(FilterNode::Kind kind, bool negated, const QString &text, FilterNode *node,
                               QString *error);
    static bool parseOrder(const QString &text, QList<OrderItem> *items, QString *error);
    static bool isKnownOperator(const QString &op);
};
