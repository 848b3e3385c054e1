/*
 * Answers lookups in the industry taxonomy and converts between lists of names and comma-joined
 * text. The hierarchy is built on first use and shared by the lookups, which gather names in a set
 * to drop duplicates and then sort them. Splitting needs the table too, because a name may itself
 * hold commas.
 */
#include "models/IndustryTable.h"

#include "models/TextSorting.h"

#include <QSet>
#include <QStringView>

#include <algorithm>

namespace {

// A QSet has no fixed order, so the sort is what makes the result repeatable.
QStringList sortedList(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    TextSorting::sortStrings(list);
    return list;
}

void collectGroup(const QHash<QString, QStringList> &categories, QSet<QString> &names)
{
    for (const QStringList &industries : categories)
        for (const QString &industry : industries)
            names.insert(industry);
}

bool isBlankInIndustryText(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

qsizetype skipBlanksInIndustryText(const QString &text, qsizetype position)
{
    while (position < text.size() && isBlankInIndustryText(text.at(position)))
        ++position;
    return position;
}

// The end of a whole table name holding a comma that starts at position, or -1.
qsizetype endOfNameHoldingComma(const QString &text, qsizetype position, const QStringList &names)
{
    for (const QString &name : names) {
        // Near the end of the text mid() returns fewer characters than the name has, so the
        // comparison fails without a separate length check.
        if (QStringView(text).mid(position, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype after = skipBlanksInIndustryText(text, position + name.size());
        // The name must be followed by a comma or the end, blanks allowed between, so a longer
        // word that merely begins with it is not cut.
        if (after == text.size() || text.at(after) == QLatin1Char(','))
            return position + name.size();
    }
    return -1;
}

} // namespace

// The returned reference stays valid for the rest of the program, so callers may hold on to it.
const IndustryTable::Hierarchy &IndustryTable::industryHierarchy()
{
    // Function-local statics are initialised once, safely across threads.
    static const Hierarchy hierarchy = buildHierarchy();
    return hierarchy;
}

QStringList IndustryTable::industries(const QString &group)
{
    const Hierarchy &hierarchy = industryHierarchy();
    const auto found = hierarchy.constFind(group);
    if (found == hierarchy.constEnd())
        return {};
    QSet<QString> names;
    collectGroup(*found, names);
    return sortedList(names);
}

QStringList IndustryTable::allIndustries()
{
    QSet<QString> names;
    for (const auto &categories : industryHierarchy())
        collectGroup(categories, names);
    return sortedList(names);
}

const QStringList &IndustryTable::namesHoldingComma()
{
    static const QStringList names = [] {
        QSet<QString> found;
        for (auto group = industryHierarchy().cbegin(); group != industryHierarchy().cend(); ++group) {
            if (group.key().contains(QLatin1Char(',')))
                found.insert(group.key());
            for (const QStringList &industries : group.value())
                for (const QString &industry : industries)
                    if (industry.contains(QLatin1Char(',')))
                        found.insert(industry);
        }
        QStringList list(found.cbegin(), found.cend());
        // Longest first matters because endOfNameHoldingComma takes the first match; a shorter
        // name that begins a longer one would otherwise win.
        std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return list;
    }();
    return names;
}

QString IndustryTable::trimmedName(const QString &name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isBlankInIndustryText(name.at(begin)))
        ++begin;
    while (end > begin && isBlankInIndustryText(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

QString IndustryTable::joinNames(const QStringList &names, const QString &separator)
{
    return names.join(separator);
}

// Walks the text one part at a time. Each part keeps the letter case of the text, even where a
// table name was matched without regard to case.
QStringList IndustryTable::splitNames(const QString &text)
{
    QStringList parts;
    qsizetype position = 0;
    while (position < text.size()) {
        position = skipBlanksInIndustryText(text, position);
        qsizetype end = endOfNameHoldingComma(text, position, namesHoldingComma());
        // No table name stands here, so the part ends at the next comma, or at the end of the
        // text.
        if (end < 0) {
            end = text.indexOf(QLatin1Char(','), position);
            if (end < 0)
                end = text.size();
        }
        const QString part = trimmedName(text.mid(position, end - position));
        if (!part.isEmpty())
            parts.append(part);
        // Searching from the end of the part passes over commas inside a table name and blanks
        // after it. For "A, B" the first part ends at 1, the comma is at 1 and the next round
        // starts at 2.
        const qsizetype comma = text.indexOf(QLatin1Char(','), end);
        position = comma < 0 ? text.size() : comma + 1;
    }
    return parts;
}
