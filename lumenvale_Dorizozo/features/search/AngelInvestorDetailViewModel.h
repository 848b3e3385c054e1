// What the quick detail sheet shows of one investor beyond its row: the founder's fit score and
// the AI reasoning, and the investor's relevant experiences, both read afresh at every showing.
#pragma once

#include "features/search/SimplifiedExperience.h"
#include "services/matching/MatchingContext.h"

#include <QObject>

#include <optional>

class AngelInvestorDetailViewModel : public QObject
{
    Q_OBJECT
public:
    AngelInvestorDetailViewModel(AngelInvestor investor, MatchingContext session, QObject *parent = nullptr);

    const AngelInvestor &investor() const { return m_investor; }
    // The fit in whole percent, cut toward zero.
    const std::optional<qint64> &matchScore() const { return m_matchScore; }
    const std::optional<QString> &reasoning() const { return m_reasoning; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QList<SimplifiedExperience>> &relevantExperiences() const { return m_relevantExperiences; }
    bool isLoadingExperiences() const { return m_isLoadingExperiences; }
    const std::optional<QString> &experiencesError() const { return m_experiencesError; }

    // A stored fraction as whole percent; nothing when it is not a finite number in range.
    static std::optional<qint64> percentOf(double fraction);

    // Loads the match row and the experiences together; a load that ends after the model is
    // gone changes nothing.
    QCoro::Task<> load();
    QCoro::Task<> loadMatchData();
    QCoro::Task<> loadRelevantExperiences();

Q_SIGNALS:
    void changed();

private:
    AngelInvestor m_investor;
    MatchingContext m_session;
    std::optional<qint64> m_matchScore;
    std::optional<QString> m_reasoning;
    bool m_isLoading = false;
    std::optional<QList<SimplifiedExperience>> m_relevantExperiences;
    bool m_isLoadingExperiences = true;
    std::optional<QString> m_experiencesError;
};
