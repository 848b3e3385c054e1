#include "services/session/UnsavedWork.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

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
    followAccount();
    connect(&AuthService::shared(), &AuthService::currentUserChanged, this, &UnsavedWork::followAccount);
}

bool UnsavedWork::isEmptyTyping(const QJsonValue &typed)
{
    if (typed.isString())
        return typed.toString().trimmed().isEmpty();
    if (typed.isObject())
        return typed.toObject().isEmpty();
    return typed.isNull() || typed.isUndefined();
}

void UnsavedWork::hold(const Place &place, const QJsonValue &typed)
{
    if (isEmptyTyping(typed)) {
        release(place.key);
        return;
    }
    const auto held = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.place.key == place.key; });
    if (held != m_entries.end()) {
        const bool captionChanged = held->place.caption != place.caption;
        *held = Entry{place, typed};
        if (captionChanged)
            Q_EMIT changed();
        return;
    }
    m_entries.append(Entry{place, typed});
    Q_EMIT changed();
}

void UnsavedWork::release(const QString &key)
{
    if (m_entries.removeIf([&](const Entry &entry) { return entry.place.key == key; }) > 0)
        Q_EMIT changed();
}

void UnsavedWork::discard(const QString &key)
{
    if (!holds(key))
        return;
    release(key);
    Q_EMIT dropped(key);
}

QJsonValue UnsavedWork::held(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.place.key == key)
            return entry.typed;
    }
    return QJsonValue();
}

bool UnsavedWork::holds(const QString &key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.place.key == key; });
}

void UnsavedWork::note(QObject *owner, const QString &caption, bool holding, std::function<void()> discard)
{
    const auto noted = std::find_if(m_noted.begin(), m_noted.end(), [&](const Noted &entry) { return entry.owner == owner && entry.caption == caption; });
    if (!holding) {
        if (noted == m_noted.end())
            return;
        m_noted.erase(noted);
        Q_EMIT changed();
        return;
    }
    if (noted != m_noted.end()) {
        noted->discard = std::move(discard);
        return;
    }
    m_noted.append(Noted{owner, caption, std::move(discard)});
    if (!m_watched.contains(owner)) {
        m_watched.insert(owner);
        connect(owner, &QObject::destroyed, this, [this, owner] { forget(owner); });
    }
    Q_EMIT changed();
}

void UnsavedWork::forget(QObject *owner)
{
    m_watched.remove(owner);
    if (m_noted.removeIf([owner](const Noted &entry) { return entry.owner.isNull() || entry.owner == owner; }) > 0)
        Q_EMIT changed();
}

QStringList UnsavedWork::captions() const
{
    QStringList held;
    const auto add = [&held](const QString &caption) {
        if (!held.contains(caption))
            held.append(caption);
    };
    for (const Entry &entry : m_entries)
        add(entry.place.caption);
    for (const Noted &entry : m_noted) {
        if (entry.owner)
            add(entry.caption);
    }
    return held;
}

void UnsavedWork::discardAll()
{
    // A noted owner's discard clears its typing, which notes it as no longer held.
    const QList<Noted> noted = m_noted;
    for (const Noted &entry : noted) {
        if (entry.owner && entry.discard)
            entry.discard();
    }
    m_noted.clear();
    const QList<Entry> entries = std::exchange(m_entries, {});
    for (const Entry &entry : entries)
        Q_EMIT dropped(entry.place.key);
    Q_EMIT changed();
}

void UnsavedWork::followAccount()
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    const std::optional<QUuid> account = user ? UuidText::parse(user->id) : std::nullopt;
    if (account == m_account)
        return;
    if (m_account) {
        // The session ended without the question: what was typed is kept for its account.
        const QList<Entry> kept = keptPart(m_entries);
        if (!kept.isEmpty()) {
            m_kept.insert(*m_account, kept);
            storeKept(*m_account, kept);
        }
    }
    m_entries.clear();
    m_account = account;
    m_unreadableKept.clear();
    if (account) {
        if (m_kept.contains(*account)) {
            m_entries = m_kept.take(*account);
            QFile::remove(keptPath(*account));
        } else if (const std::optional<QList<Entry>> stored = readKept(*account))
            m_entries = *stored;
    }
    Q_EMIT changed();
    if (!m_entries.isEmpty())
        Q_EMIT restored();
}

QList<UnsavedWork::Entry> UnsavedWork::keptPart(QList<Entry> entries)
{
    // A secret (a password typed) serves no later session.
    entries.removeIf([](const Entry &entry) { return entry.place.secret; });
    return entries;
}

void UnsavedWork::keepForNextSignIn() const
{
    if (!m_account)
        return;
    if (const QList<Entry> kept = keptPart(m_entries); !kept.isEmpty())
        storeKept(*m_account, kept);
}

bool UnsavedWork::keepsTypingOfSignedOutAccount() const
{
    return !m_kept.isEmpty();
}
