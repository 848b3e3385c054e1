// The order a long select is read in, a page at a time by key: one column, then the row's unique
// "id" to tell apart the rows that share a value. Each page asks for the rows after the last one
// of the page before, so on an index over (owner, column, id) every page costs what the first does.
#pragma once

#include <QString>

struct PageOrder
{
    QString column;          // may hold nulls: those rows are read after all the others, by id
    bool ascending = true;

    static PageOrder by(QString column, bool ascending = true) { return PageOrder{std::move(column), ascending}; }
    static inline const QString uniqueColumn = QStringLiteral("id");
};
