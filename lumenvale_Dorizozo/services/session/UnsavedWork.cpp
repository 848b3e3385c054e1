#include "services/session/UnsavedWork.h"

#include <QCoreApplication>

UnsavedWork &UnsavedWork::shared()
{
    static QPointer<UnsavedWork> home;
    if (!home)
        home = new UnsavedWork(QCoreApplication::instance());
    return *home;
}

UnsavedWork::UnsavedWork(QObject *parent)
    : QObject(parent)
{
}

void UnsavedWork::note(QObject *owner, const QString &caption, bool holding, std::function<void()> discard)
{
    const auto held = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry &entry) { return entry.owner == owner && entry.caption == caption; });
    if (!holding) {
        if (held == m_entries.end())
            return;
        m_entries.erase(held);
        Q_EMIT changed();
        return;
    }
    if (held != m_entries.end()) {
        held->discard = std::move(discard);
        return;
    }
    m_entries.append(Entry{owner, caption, std::move(discard)});
    if (!m_watched.contains(owner)) {
        m_watched.insert(owner);
        connect(owner, &QObject::destroyed, this, [this, owner] { forget(owner); });
    }
    Q_EMIT changed();
}

void UnsavedWork::forget(QObject *owner)
{
    m_watched.remove(owner);
    const qsizetype removed = m_entries.removeIf([owner](const Entry &entry) { return entry.owner.isNull() || entry.owner == owner; });
    if (removed > 0)
        Q_EMIT changed();
}

QStringList UnsavedWork::captions() const
{
    QStringList held;
    for (const Entry &entry : m_entries) {
        if (entry.owner && !held.contains(entry.caption))
            held.append(entry.caption);
    }
    return held;
}

void UnsavedWork::discardAll()
{
    // A discard clears its place's typing, which notes it as no longer held.
    const QList<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (entry.owner && entry.discard)
            entry.discard();
    }
    m_entries.clear();
    Q_EMIT changed();
}
