// The signed-in founder's research queue made long and read again as at sign-in, its read held on
// its worker while it lives, for the screens as they stand while the queue loads.
#pragma once

#include "support/HeldQueueReads.h"

#include "services/research/CombinedProfileData.h"
#include "services/research/InvestorData.h"
#include "services/research/ResearchQueueStore.h"

#include <QCoreApplication>

#include <optional>

class QueueBeingRead
{
public:
    explicit QueueBeingRead(int people)
    {
        QList<InvestorData> entries;
        QList<CombinedProfileData> rows;
        for (int index = 0; index < people; ++index) {
            entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/queued-%1").arg(index)));
            rows.append(CombinedProfileData::forEntry(entries.last()));
        }
        ResearchQueueStore &store = ResearchQueueStore::shared();
        store.replaceAll(entries);
        store.replaceCombinedProfiles(rows);
        m_held.emplace();
        store.reloadForCurrentUser();
    }
    // The read goes on and is installed before the next screen is drawn.
    ~QueueBeingRead()
    {
        m_held.reset();
        while (ResearchQueueStore::shared().isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QueueBeingRead(const QueueBeingRead &) = delete;
    QueueBeingRead &operator=(const QueueBeingRead &) = delete;

    bool isLoading() const { return ResearchQueueStore::shared().isLoading(); }

private:
    std::optional<HeldQueueReads> m_held;
};
