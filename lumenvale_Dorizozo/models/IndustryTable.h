// The fixed industry taxonomy: 48 groups, each with one category "Services" that lists the
// group's industries. The names are the category names investor rows carry in
// company_categories. Lists handed out are de-duplicated and sorted with sortStrings.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class IndustryTable
{
public:
    // group name -> category name -> industry names; no order may be relied on.
    using Hierarchy = QHash<QString, QHash<QString, QStringList>>;

    static const Hierarchy &industryHierarchy();
    // Exact lookup of the group name; an unknown group gives an empty list.
    static QStringList industries(const QString &group);
    static QStringList allIndustries();

    // Industry names as one text, joined by the separator ("," or ", ").
    static QString joinNames(const QStringList &names, const QString &separator = QStringLiteral(","));
    // The names of a joined text, for either separator. At each position a table name that
    // holds a comma ("Heating, Ventilation, and Air Conditioning") is taken whole, the longest
    // one that stands there (any letter case, followed by a comma or the end); any other part
    // runs to the next comma. Parts are trimmed of spaces and tabs; empty parts are dropped.
    static QStringList splitNames(const QString &text);
    // A name without the spaces and tabs around it; line breaks stay.
    static QString trimmedName(const QString &name);

private:
    // Group and industry names that hold a comma, longest first.
    static const QStringList &namesHoldingComma();
    // The reference data, kept in its own source file.
    static Hierarchy buildHierarchy();
};
