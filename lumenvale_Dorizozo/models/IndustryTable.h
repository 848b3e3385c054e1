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

private:
    // The reference data, kept in its own source file.
    static Hierarchy buildHierarchy();
};
