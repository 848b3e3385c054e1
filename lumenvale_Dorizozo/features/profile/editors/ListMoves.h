// List edits the outreach editors share: finding the first record with an id, and the usual
// list move (the destination counts positions before the move).
#pragma once

#include <QList>
#include <QUuid>

#include <algorithm>

namespace ListMoves {

template<typename T>
qsizetype indexOfId(const QList<T> &items, const QUuid &id)
{
    for (qsizetype index = 0; index < items.size(); ++index)
        if (items.at(index).id == id)
            return index;
    return -1;
}

// False when nothing moves (offsets out of range, or the move changes no position).
template<typename T>
bool move(QList<T> &items, QList<int> sources, int destination)
{
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    if (sources.isEmpty() || sources.first() < 0 || sources.last() >= items.size() || destination < 0 || destination > items.size())
        return false;
    QList<T> moved;
    QList<T> rest;
    int before = destination;
    for (int index = 0; index < items.size(); ++index) {
        if (sources.contains(index)) {
            moved.append(items.at(index));
            if (index < destination)
                --before;
        } else {
            rest.append(items.at(index));
        }
    }
    for (qsizetype offset = 0; offset < moved.size(); ++offset)
        rest.insert(before + offset, moved.at(offset));
    if (rest == items)
        return false;
    items = rest;
    return true;
}

} // namespace ListMoves
