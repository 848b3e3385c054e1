// The one home of the founder's typing that no save has stored yet, outside the profile document:
// a reply in the inbox, a draft being edited, the questionnaire's and the onboarding's answers
// while they are open, the feedback form, the deck's slide labels. Each place says when it holds
// such typing, in words that name it, and how to drop it; the question asked before a quit or a
// sign-out names what is held here, and its Discard drops it. Reached through
// SessionServices::currentUnsavedWork().
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class UnsavedWork : public QObject
{
    Q_OBJECT
public:
    // The application's home; SessionServices hands out the installed one.
    static UnsavedWork &shared();
    explicit UnsavedWork(QObject *parent = nullptr);

    // The owner holds typing named by the caption ("your reply in the LinkedIn inbox") when
    // holding is true, dropped by discard; false (or the owner's end) takes the entry away.
    void note(QObject *owner, const QString &caption, bool holding, std::function<void()> discard);
    // What is held, in the order it was first typed.
    QStringList captions() const;
    bool isEmpty() const { return captions().isEmpty(); }
    // Drops every held typing, each by its own discard.
    void discardAll();

Q_SIGNALS:
    void changed();

private:
    struct Entry
    {
        QPointer<QObject> owner;
        QString caption;
        std::function<void()> discard;
    };
    void forget(QObject *owner);

    QList<Entry> m_entries;
    // The owners whose end is watched, once each.
    QSet<QObject *> m_watched;
};
