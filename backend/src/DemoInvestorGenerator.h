// Makes a deterministic directory of invented investors (names built from made-up syllables,
// never real people) with a realistic spread of types, roles, places, industries and funding.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

class SqliteDatabase;
struct TableInfo;

class DemoInvestorGenerator
{
public:
    static constexpr int DefaultCount = 2000;

    explicit DemoInvestorGenerator(quint64 seed = 20240601);

    // The same seed and count always give the same rows, ids included.
    QList<QJsonObject> generate(int count);
    // Writes the first `count` rows in one transaction, leaving out those whose id the table
    // already holds (demo rows written before), so loading again never duplicates a row.
    // `written` receives how many rows went in.
    static bool load(SqliteDatabase &db, const TableInfo &table, int count, QString *error, int *written = nullptr);

private:
    quint64 next();
    int below(int bound);
    template<typename List>
    const auto &pick(const List &list) { return list.at(below(int(std::size(list)))); }
    QString syllableName(int syllables);
    QString uuid();
    QJsonObject investor(int index);

    quint64 m_state;
};
