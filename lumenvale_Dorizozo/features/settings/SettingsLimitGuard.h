// Watches one limit of the profile store while a settings page is shown and replaces a whole
// number of 0 or less with the limit's fixed text; other texts stay as typed.
#pragma once

#include "features/profile/store/ProfileViewModel.h"

#include <QObject>
#include <QPointer>

class SettingsLimitGuard : public QObject
{
    Q_OBJECT
public:
    // The value the page starts with is left alone; every later change is checked.
    SettingsLimitGuard(ProfileViewModel *store, ProfileViewModel::TextField field, QString replacement, QObject *parent);

    // The text a changed limit ends as: the replacement for a number of 0 or less.
    static QString corrected(const QString &text, const QString &replacement);

private:
    void check();

    QPointer<ProfileViewModel> m_store;
    ProfileViewModel::TextField m_field;
    QString m_replacement;
    QString m_lastSeen;
};
