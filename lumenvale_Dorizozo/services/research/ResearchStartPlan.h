// What a research run's start (or its next batch) decides about the queue, worked out from a
// copy of the queue and of the CSV screen's rows, so that a long queue is decided on a worker:
// the queued links settled against their researched rows (complete research marks an entry
// connected, anything else puts it back to pending), and of the pending links in the run's scope
// those still to research, in queue order; a link whose row already holds a usable reason is not
// researched again but marked connected, unless the run researches everything again.
#pragma once

#include "services/research/CombinedProfileData.h"
#include "services/research/InvestorData.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct ResearchStartPlan
{
    // The new status of each link whose entries change.
    QHash<QString, ConnectionStatus> changes;
    qsizetype settledConnected = 0;
    qsizetype settledPending = 0;
    qsizetype skippedResearched = 0;
    // The pending entries in the run's scope, and the links of those still to research (each once).
    qsizetype pendingCount = 0;
    QStringList work;

    struct Input
    {
        QList<InvestorData> entries;
        QList<CombinedProfileData> rows;
        // Only these links are researched; every link when empty.
        QSet<QString> scope;
        bool settle = false;
        bool researchAgain = false;
    };

    static ResearchStartPlan of(const Input &input);
    // Gives each entry of a link in changes its new status.
    void applyTo(QList<InvestorData> &entries) const;
};
