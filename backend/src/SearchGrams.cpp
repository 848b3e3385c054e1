/*
 * Counts, for each character and adjacent pair in a table's folded search texts, the rows that
 * hold it, so a one- or two-character search gets its total from a single lookup. Two paths fill
 * the count table: the triggers built here adjust it for each written row through dz_grams, and
 * recount() rebuilds it from all the texts in one scan. Both cut texts up with forEachGramOf, so
 * their grams agree. After rows were written without the insert and update triggers, recount() has
 * to run before rowsHolding() is right again.
 */
#include "SearchGrams.h"

#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <array>
#include <unordered_map>

namespace {

using sql_text::q;

// The second character of a gram that is one character long.
constexpr char32_t NoSecondCharacter = 0x110000;
constexpr int GramCodeShift = 21;
constexpr char32_t AsciiEnd = 128;

// Calls `visit(first, second)` for each character of a folded search text and each pair of
// adjacent characters, leaving out the column separator (`second` is NoSecondCharacter for a
// single character). A gram that occurs more than once is visited each time.
template<typename Visit> void forEachGramOf(const QString &text, Visit visit)
{
    // Splitting into code points keeps a character outside the BMP whole instead of as two
    // surrogates. The text a, b, separator, b yields a, ab, b and b: no pair spans the separator.
    const QList<uint> characters = text.toUcs4();
    const uint separator = TableCatalogue::SearchTextSeparator.unicode();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t first = characters.at(i);
        if (first == separator)
            continue;
        visit(first, NoSecondCharacter);
        if (i + 1 < characters.size() && characters.at(i + 1) != separator)
            visit(first, char32_t(characters.at(i + 1)));
    }
}

QString gramText(char32_t first, char32_t second)
{
    const char32_t characters[] = {first, second};
    return QString::fromUcs4(characters, second == NoSecondCharacter ? 1 : 2);
}

// The rows holding each gram, each row counted once however often the gram occurs in it. Grams
// of ASCII characters, nearly all of them, are counted in a table; the others in a hash.
class SearchGramTally
{
public:
    void addRow(const QString &text)
    {
        // Rows are numbered from 1, so the lastRow of 0 in a fresh entry never matches the current
        // row.
        ++m_row;
        forEachGramOf(text, [this](char32_t first, char32_t second) { count(first, second); });
    }

    // Calls `visit(gram, rows)` for every gram held by at least one row.
    template<typename Visit> void forEach(Visit visit) const
    {
        for (char32_t first = 0; first < AsciiEnd; ++first) {
            for (char32_t second = 0; second <= AsciiEnd; ++second) {
                const Entry &entry = m_ascii[asciiSlot(first, second == AsciiEnd ? NoSecondCharacter : second)];
                if (entry.rows > 0)
                    visit(gramText(first, second == AsciiEnd ? NoSecondCharacter : second), entry.rows);
            }
        }
        for (const auto &[code, entry] : m_other)
            visit(gramText(char32_t(code >> GramCodeShift), char32_t(code & ((1u << GramCodeShift) - 1))), entry.rows);
    }

private:
    struct Entry
    {
        qint64 rows = 0;
        qint64 lastRow = 0;
    };

    static std::size_t asciiSlot(char32_t first, char32_t second)
    {
        // Each first character owns 129 slots, 128 for its pairs and the last for itself alone: ab
        // is 97 * 129 + 98 = 12611, a alone is 97 * 129 + 128 = 12641.
        return first * (AsciiEnd + 1) + (second == NoSecondCharacter ? AsciiEnd : second);
    }

    void count(char32_t first, char32_t second)
    {
        Entry &entry = first < AsciiEnd && (second < AsciiEnd || second == NoSecondCharacter)
            ? m_ascii[asciiSlot(first, second)]
            : m_other[(quint64(first) << GramCodeShift) | second];
        // The text aaa visits a three times and aa twice within one row; the stamp lets just the
        // first visit of each raise the count.
        if (entry.lastRow != m_row) {
            entry.lastRow = m_row;
            ++entry.rows;
        }
    }

    std::array<Entry, AsciiEnd *(AsciiEnd + 1)> m_ascii{};
    std::unordered_map<quint64, Entry> m_other;
    qint64 m_row = 0;
};

QString gramCountTable(const TableInfo &table) { return q(TableCatalogue::gramTable(table.name)); }

// Adds or takes away one row's grams; `row` is NEW or OLD.
QString addRowGrams(const TableInfo &table, const QString &row)
{
    // SQLite's parser needs the WHERE true, or it would take ON as the start of a join condition.
    // The upsert adds 1 for each array element, so dz_grams must list a gram once per text.
    return QStringLiteral("INSERT INTO %1 (gram, row_count) SELECT value, 1 FROM json_each(dz_grams(%2.%3)) WHERE true"
                          " ON CONFLICT (gram) DO UPDATE SET row_count = row_count + 1;")
        .arg(gramCountTable(table), row, q(TableCatalogue::searchTextColumn()));
}

QString removeRowGrams(const TableInfo &table, const QString &row)
{
    // A count that falls to 0 keeps its row, which rowsHolding() answers the same way as a missing
    // one.
    return QStringLiteral("UPDATE %1 SET row_count = row_count - 1"
                          " WHERE gram IN (SELECT value FROM json_each(dz_grams(%2.%3)));")
        .arg(gramCountTable(table), row, q(TableCatalogue::searchTextColumn()));
}

QString gramTrigger(const TableInfo &table, const QString &kind)
{
    return TableCatalogue::gramTable(table.name) + QLatin1Char('_') + kind;
}

} // namespace

// Runs in the triggers, once for each row written: a set of the row's own grams, not a tally
// with a slot for every pair of ASCII characters.
QByteArray SearchGrams::jsonArray(const char *utf8, qsizetype size)
{
    QSet<QString> seen;
    QJsonArray grams;
    forEachGramOf(QString::fromUtf8(utf8, size), [&](char32_t first, char32_t second) {
        const QString gram = gramText(first, second);
        if (!seen.contains(gram)) {
            seen.insert(gram);
            grams.append(gram);
        }
    });
    return QJsonDocument(grams).toJson(QJsonDocument::Compact);
}

QString SearchGrams::createTable(const TableInfo &table)
{
    return QStringLiteral("CREATE TABLE %1 (gram TEXT PRIMARY KEY NOT NULL, row_count INTEGER NOT NULL) WITHOUT ROWID")
        .arg(gramCountTable(table));
}

QList<SearchGramTrigger> SearchGrams::triggers(const TableInfo &table)
{
    const QString name = q(table.name);
    const QString text = q(TableCatalogue::searchTextColumn());
    const QString insert = gramTrigger(table, QStringLiteral("insert"));
    const QString update = gramTrigger(table, QStringLiteral("update"));
    const QString remove = gramTrigger(table, QStringLiteral("delete"));
    const QString addNew = addRowGrams(table, QStringLiteral("NEW"));
    const QString removeOld = removeRowGrams(table, QStringLiteral("OLD"));
    // IS NOT also tells NULL from a text, so setting or clearing the search text is counted. The
    // old grams are taken away before the new ones are added; a gram in both ends where it began.
    return {
        {insert, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(q(insert), name, addNew)},
        {update, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN OLD.%2 IS NOT NEW.%2 BEGIN %4 %5 END")
                     .arg(q(update), text, name, removeOld, addNew)},
        {remove, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(q(remove), name, removeOld)},
    };
}

QStringList SearchGrams::bulkPausedTriggers(const TableInfo &table)
{
    // The names come from gramTrigger(), as in triggers(), so they match the ones created there.
    // The delete trigger is not among them.
    return {gramTrigger(table, QStringLiteral("insert")), gramTrigger(table, QStringLiteral("update"))};
}

bool SearchGrams::recount(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    // The ASCII table lies inside the tally, so this puts 128 * 129 entries of 16 bytes, about 258
    // KiB, on the stack.
    SearchGramTally tally;
    SqliteStatement texts = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL")
                                           .arg(q(TableCatalogue::searchTextColumn()), q(table.name)));
    while (texts.next())
        tally.addRow(texts.text(0));
    // next() returns false at the end and on an error alike, so the end of the loop alone does not
    // show that every row was read. The old counts are deleted only after this check.
    if (!texts.isValid() || texts.failed()) {
        *error = texts.isValid() ? texts.error() : db.lastError();
        return false;
    }
    if (!db.exec(QStringLiteral("DELETE FROM %1").arg(gramCountTable(table)), error))
        return false;
    SqliteStatement insert
        = db.prepare(QStringLiteral("INSERT INTO %1 (gram, row_count) VALUES (?, ?)").arg(gramCountTable(table)));
    bool written = insert.isValid();
    tally.forEach([&insert, &written](const QString &gram, qint64 rows) {
        // forEach() cannot be stopped, so after a failed insert the remaining grams are passed
        // over and the statement keeps its error.
        if (!written)
            return;
        insert.reset();
        insert.bindAll({gram, rows});
        written = insert.run();
    });
    if (!written)
        *error = insert.isValid() ? insert.error() : db.lastError();
    return written;
}

// The needle must already be folded and at most MaxLength characters long: a longer one matches no
// gram and would give 0 whatever the texts hold.
qint64 SearchGrams::rowsHolding(SqliteDatabase &db, const TableInfo &table, const QString &needle, QString *error)
{
    SqliteStatement lookup = db.prepare(QStringLiteral("SELECT row_count FROM %1 WHERE gram = ?").arg(gramCountTable(table)));
    lookup.bind(1, needle);
    if (lookup.next())
        return lookup.int64(0);
    if (!lookup.isValid() || lookup.failed()) {
        *error = lookup.isValid() ? lookup.error() : db.lastError();
        return -1;
    }
    return 0;
}
