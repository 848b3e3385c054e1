/*
 * Reacts to the store's profileChanged by comparing one text with the last one seen; a new text
 * that parses to 0 or less is swapped in a copy of the profile, which goes back to the store.
 */
#include "features/settings/SettingsLimitGuard.h"

SettingsLimitGuard::SettingsLimitGuard(ProfileViewModel *store, ProfileViewModel::TextField field, QString replacement, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_field(field)
    , m_replacement(std::move(replacement))
    , m_lastSeen(store->text(field))
{
    connect(store, &ProfileViewModel::profileChanged, this, &SettingsLimitGuard::check);
}

QString SettingsLimitGuard::corrected(const QString &text, const QString &replacement)
{
    const std::optional<qint64> number = EditableProfile::wholeNumber(text);
    return number && *number <= 0 ? replacement : text;
}

void SettingsLimitGuard::check()
{
    if (!m_store)
        return;
    const QString current = m_store->text(m_field);
    if (current == m_lastSeen)
        return;
    m_lastSeen = current;
    const QString replaced = corrected(current, m_replacement);
    if (replaced == current || !m_store->profile())
        return;
    EditableProfile profile = *m_store->profile();
    profile.*m_field = replaced;
    // Recorded before setProfile, so the profileChanged that may follow finds an equal text and
    // stops there.
    m_lastSeen = replaced;
    m_store->setProfile(profile);
}
