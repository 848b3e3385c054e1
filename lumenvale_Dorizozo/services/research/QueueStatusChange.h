// A research status for one person of the queue, as ResearchQueueStore::setStatuses applies it:
// to the first entry of the link whose status is one of `from` (any status when `from` is
// empty), or to every such entry of the link.
#pragma once

#include "services/research/ConnectionStatus.h"

#include <QList>
#include <QString>

struct QueueStatusChange
{
    QString link;
    ConnectionStatus to = ConnectionStatus::Pending;
    QList<ConnectionStatus> from;
    bool everyEntry = false;
};
