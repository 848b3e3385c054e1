// The research queue's links by the two forms they are compared in: each person's key
// (LinkedInProfileLink::keyOf), which tells whether someone is queued already, and the
// normalised link (normalizeLinkedInURL), by which the processing queue counts researched links.
// ResearchQueueStore keeps it with every change of its queue, and an import builds the index of
// its links on the worker that reads the file, so that neither a look-up nor a count walks a long
// queue on the main thread. It also remembers where each link was first seen in the queue: a
// hint that a change of one person's status checks and mends rather than a walk of the queue.
#pragma once

#include "services/research/InvestorData.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class ResearchQueueIndex
{
public:
    // The two comparison forms of one link.
    struct Keys
    {
        QString person;
        QString normalized;

        static Keys of(const QString &link);
    };

    static ResearchQueueIndex of(const QList<InvestorData> &entries);

    // Makes room for this many more links, as many people.
    void reserve(qsizetype links);
    // at: the entry's place in the queue, when known.
    void add(const QString &link, const Keys &keys, qsizetype at = -1);
    void add(const QString &link, qsizetype at = -1);
    // Takes one entry with this link out; nothing when none is indexed.
    void remove(const QString &link);
    // Follows a change of the queue from before to after: the entries that stay, in order, with
    // their id and link, are kept; the others are taken out and the new ones put in.
    void follow(const QList<InvestorData> &before, const QList<InvestorData> &after);

    // How many entries are indexed (a link queued twice counts twice).
    qsizetype entryCount() const { return m_entryCount; }
    // How many people are indexed (by LinkedInProfileLink::keyOf).
    qsizetype personCount() const { return m_people.size(); }
    bool queuesPerson(const QString &person) const { return m_people.contains(person); }
    // normalized: a link as normalizeLinkedInURL gives it.
    bool queuesLink(const QString &normalized) const { return m_normalized.contains(normalized); }
    // How many different normalised links are queued.
    qsizetype linkCount() const { return m_normalized.size(); }
    // How many different links, as written, are queued whose normalised form is not in done.
    qsizetype pendingCount(const QSet<QString> &done) const;
    // The keys of a link, looked up when it is queued, else worked out.
    Keys keysOf(const QString &link) const;
    // How many entries hold this link as written.
    qsizetype entriesOf(const QString &link) const;
    // Where the first entry of this link was last seen in the queue (-1: not known). Entries
    // taken out before it or moved make it stale: check it against the queue.
    qsizetype placeHint(const QString &link) const;
    void setPlaceHint(const QString &link, qsizetype at);

private:
    struct Written
    {
        Keys keys;
        qsizetype entries = 0;
        qsizetype firstAt = -1;
    };

    // Each link as written in the queue, with its keys and how many entries hold it.
    QHash<QString, Written> m_written;
    // How many entries each person has.
    QHash<QString, qsizetype> m_people;
    // How many different links as written each normalised link stands for.
    QHash<QString, qsizetype> m_normalized;
    qsizetype m_entryCount = 0;
};
