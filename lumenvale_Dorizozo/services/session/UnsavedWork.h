// The one home of the founder's typing that no save has stored yet, outside the profile document:
// a reply in the inbox, a draft being edited, a note, the answers of a form while it is open. A
// place hands its typed text to the home as it is typed (hold), and takes it back when its screen
// shows again (held), so the typing outlives the screen that held it; the question asked before a
// quit or a sign-out names what is held, and its Discard drops it (dropped tells a screen still
// showing it). The typing belongs to the account signed in when it was typed: when that account's
// session ends without the question (the server ended it, or the desktop ends the app), the typing
// is kept for it, on this machine (its secrets dropped), and comes back at its next sign-in.
// Reached through SessionServices::currentUnsavedWork(). Implemented in UnsavedWork.cpp (holding)
// and UnsavedWorkKept.cpp (keeping for an account on this machine).
#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class UnsavedWork : public QObject
{
    Q_OBJECT
public:
    // Where typing is held: a key naming the place and what it is about ("inbox/reply/<conversation
    // id>"), the words the quit and sign-out question name it by ("your reply to Ada Park in the
    // LinkedIn inbox"), and whether it is a secret (a password: kept in memory only, never written
    // to this machine, and dropped with its account's session).
    struct Place
    {
        QString key;
        QString caption;
        bool secret = false;
    };

    // The application's home; SessionServices hands out the installed one.
    static UnsavedWork &shared();
    explicit UnsavedWork(QObject *parent = nullptr);

    // The place holds this typing for the signed-in account: a text, or an object of a form's
    // fields. An empty text, null or an empty object takes it away, as release() does.
    void hold(const Place &place, const QJsonValue &typed);
    // The place no longer holds typing (it was saved or sent, or emptied).
    void release(const QString &key);
    // The founder let the place's typing go: it is released, and dropped() tells the screens.
    void discard(const QString &key);
    // What the place holds for the signed-in account (null when nothing), to show it again.
    QJsonValue held(const QString &key) const;
    QString heldText(const QString &key) const { return held(key).toString(); }
    bool holds(const QString &key) const;

    // Typing a screen keeps itself while it lives (named by caption, dropped by discard); false,
    // or the owner's end, takes it away.
    void note(QObject *owner, const QString &caption, bool holding, std::function<void()> discard);

    // What is held for the signed-in account, in the order it was first typed.
    QStringList captions() const;
    bool isEmpty() const { return captions().isEmpty(); }
    // Drops every held typing of the signed-in account: dropped() for each place, each noted
    // owner's own discard.
    void discardAll();

    // The desktop ends the app and no question can be asked: the signed-in account's typing (but
    // its secrets) is written to this machine and comes back at its next sign-in.
    void keepForNextSignIn() const;
    // Typing kept for an account that is not signed in, on this machine or in memory.
    bool keepsTypingOfSignedOutAccount() const;
    // Why typing kept on this machine for the signed-in account could not be read (moved aside,
    // never deleted), for the main window to say; empty when it read or there was none.
    QString unreadableKept() const { return m_unreadableKept; }

Q_SIGNALS:
    void changed();
    // The place's typing was dropped by a discard: a screen showing it clears its field.
    void dropped(const QString &key);
    // Kept typing came back for the account that signed in again.
    void restored();

private:
    struct Entry
    {
        Place place;
        QJsonValue typed;
    };
    struct Noted
    {
        QPointer<QObject> owner;
        QString caption;
        std::function<void()> discard;
    };

    // The account signed in now; switching keeps the previous account's typing and brings back
    // the new one's.
    void followAccount();
    void forget(QObject *owner);
    static bool isEmptyTyping(const QJsonValue &typed);
    // What is kept of an account's typing when its session ends: all of it but its secrets.
    static QList<Entry> keptPart(QList<Entry> entries);

    // Keeping for an account (UnsavedWorkKept.cpp).
    // Written for the account's next sign-in in a later run too; a failure goes to the log, the
    // typing stays kept in memory.
    static void storeKept(const QUuid &account, const QList<Entry> &entries);
    std::optional<QList<Entry>> readKept(const QUuid &account);
    static QString keptFolder();
    static QString keptPath(const QUuid &account);

    std::optional<QUuid> m_account;
    QList<Entry> m_entries;
    QList<Noted> m_noted;
    // The owners whose end is watched, once each.
    QSet<QObject *> m_watched;
    // Typing of accounts not signed in, held in memory (their secrets included).
    QHash<QUuid, QList<Entry>> m_kept;
    QString m_unreadableKept;
};
