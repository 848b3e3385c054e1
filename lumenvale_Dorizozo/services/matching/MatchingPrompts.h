// The texts the matching engine sends to the AI service: the eight aspects and their prompt,
// the final recommendation prompt, the experience summariser's prompt, and the fixed texts
// that stand in for an answer when the service fails.
#pragma once

#include "models/AngelInvestor.h"
#include "services/matching/MatchingRecords.h"

#include <QString>
#include <QStringList>

class MatchingPrompts
{
public:
    // The eight aspect keys, in the order of the engine's aspect table.
    static const QStringList &aspectKeys();

    static QString aspectSystemText();
    static QString aspectPrompt(const AngelInvestor &investor, const QString &aspectKey, const ProfileData &profile);
    // What an aspect answers when every attempt failed; it carries no rating.
    static QString aspectFailureText(const QString &aspectKey);

    static QString finalSystemText();
    static QString finalPrompt(const AngelInvestor &investor, const ProfileData &profile, double averageRating,
                               qint64 promptScore, const QString &existingReasoning);
    // What the final recommendation answers when every attempt failed.
    static QString finalFallbackText();

    static QString summarizerSystemText();
    static QString summarizerPrompt(const QString &experiences, const ProfileData &profile);
};
