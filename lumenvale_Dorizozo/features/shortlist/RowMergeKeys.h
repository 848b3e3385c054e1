// Whether the shortlist's rows can be worked into new ones in place, told by each row's key:
// the keys must be unique and the rows both lists hold must stand in the same order in each.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace RowMergeKeys {

// Where each row's key stands, or nothing when two rows share a key.
template<typename Row, typename KeyOf>
std::optional<QHash<QString, qsizetype>> positionsByKey(const QList<Row> &rows, KeyOf keyOf)
{
    QHash<QString, qsizetype> positions;
    positions.reserve(rows.size());
    for (qsizetype position = 0; position < rows.size(); ++position) {
        const QString key = keyOf(rows.at(position));
        if (positions.contains(key))
            return std::nullopt;
        positions.insert(key, position);
    }
    return positions;
}

// Whether rows, unique by key, keep the order the wanted rows give the ones both hold.
template<typename Row, typename KeyOf>
bool keptInOrder(const QList<Row> &rows, const QHash<QString, qsizetype> &wantedPositions, KeyOf keyOf)
{
    if (!positionsByKey(rows, keyOf))
        return false;
    qsizetype previous = -1;
    for (const Row &row : rows) {
        const auto found = wantedPositions.constFind(keyOf(row));
        if (found == wantedPositions.cend())
            continue;
        if (found.value() < previous)
            return false;
        previous = found.value();
    }
    return true;
}

} // namespace RowMergeKeys
