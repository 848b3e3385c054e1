// The people with a row on the founder's shortlist (linkedin_profiles rows not archived), by
// their LinkedInProfileLink key: every row, or only the rows the founder stored with their own
// messages, which no one researched. The keys are made on a worker thread.
#pragma once

#include "models/Investor.h"
#include "platform/backend/BackendError.h"

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

class ShortlistedPeople
{
public:
    // The reason of a row the founder stored with their own messages.
    static inline const QString &researchDoneByUser = Investor::ownMessagesReason;

    enum class Rows { All, StoredWithMessages };

    // The keys of the signed-in founder's rows; an error when signed out or when a page fails.
    static QCoro::Task<BackendResult<QSet<QString>>> keys(Rows rows);
};
