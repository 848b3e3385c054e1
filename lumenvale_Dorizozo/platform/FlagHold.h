// Raises an object's flag through its setter for as long as a piece of work (a coroutine, say)
// holds the returned guard, and lowers it when the guard goes, unless the object went first.
#pragma once

#include <QPointer>
#include <QScopeGuard>

template<typename Owner>
[[nodiscard]] auto holdFlag(Owner *owner, void (Owner::*setFlag)(bool))
{
    (owner->*setFlag)(true);
    return qScopeGuard([held = QPointer<Owner>(owner), setFlag] {
        if (held)
            (held.data()->*setFlag)(false);
    });
}
