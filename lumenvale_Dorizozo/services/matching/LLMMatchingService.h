// The investor matching engine: rates investors against the founder's company with the AI
// service and stores one match row per investor; publishes the state of the bulk matching run
// that screens show, and watches that run for time-outs. One shared engine per process.
#pragma once

#include "models/AngelInvestor.h"
#include "platform/backend/BackendError.h"
#include "services/matching/AsyncSemaphore.h"
#include "services/matching/MatchingAiTransport.h"
#include "services/matching/MatchingCancellation.h"
#include "services/matching/MatchingContext.h"
#include "services/matching/MatchingRateLimiter.h"
#include "services/matching/MatchingRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class LLMMatchingService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunningMatching READ isRunningMatching WRITE setIsRunningMatching NOTIFY isRunningMatchingChanged)
    Q_PROPERTY(double matchingProgress READ matchingProgress WRITE setMatchingProgress NOTIFY matchingProgressChanged)
    Q_PROPERTY(QString matchingStatus READ matchingStatus WRITE setMatchingStatus NOTIFY matchingStatusChanged)
    Q_PROPERTY(QList<AngelInvestor> matchedInvestors READ matchedInvestors NOTIFY matchedInvestorsChanged)
    Q_PROPERTY(int analysesDone READ analysesDone NOTIFY analysisCountsChanged)
    Q_PROPERTY(int analysesTotal READ analysesTotal NOTIFY analysisCountsChanged)

public:
    static constexpr std::chrono::seconds matchingTimeout{120};
    static constexpr std::chrono::seconds timeoutCheckInterval{10};
    // Restarts of a timed-out run in a row before the engine stops it instead.
    static constexpr int maxRestarts = 3;
    static constexpr int maxConcurrentAnalyses = 8;
    // Fewer rated aspects than this leave the investor unmatched, to be tried again later.
    static constexpr int minimumRatedAspects = 4;

    static LLMMatchingService &shared();

    // The shared engine works with the account service's session; tests build their own engines.
    explicit LLMMatchingService(MatchingContext context = {}, QObject *parent = nullptr);
    ~LLMMatchingService() override;

    void setContext(MatchingContext context);
    const MatchingContext &context() const { return m_context; }
    // A fixed AI configuration instead of the settings (tests, tools); nothing restores them.
    void setAiConfiguration(std::optional<MatchingAiConfiguration> configuration);
    MatchingAiConfiguration aiConfiguration() const;

    bool isRunningMatching() const { return m_isRunningMatching; }
    void setIsRunningMatching(bool running);
    double matchingProgress() const { return m_matchingProgress; }
    void setMatchingProgress(double progress);
    QString matchingStatus() const { return m_matchingStatus; }
    void setMatchingStatus(const QString &status);
    QList<AngelInvestor> matchedInvestors() const { return m_matchedInvestors; }

    // --- Counted analyses of a run, and the founder's Stop ---
    // The analyses a run has finished and the number it started; both 0 until a run counts.
    int analysesDone() const { return m_analysesDone; }
    int analysesTotal() const { return m_analysesTotal; }
    // A run is about to start this many analyses; none is done yet.
    void beginCountedAnalyses(int total);
    // One analysis of the run has ended, matched or not (before any stop).
    void countAnalysisDone();
    // The founder stops the run: the analyses under way end without storing anything, the
    // matches stored so far stay, and the run ends with stoppedStatus.
    void stopMatching();
    bool isStopRequested() const { return m_stopRequested; }
    // What a stopped run says of itself: how far it came and the matches it kept.
    QString stoppedStatus(int matchesKept) const;

    // --- Time-out monitor of a bulk run ---
    std::optional<QDateTime> matchingStartTime() const { return m_matchingStartTime; }
    bool isTimeoutMonitorArmed() const { return m_timeoutTimer != nullptr; }
    int restartCount() const { return m_restartCount; }
    // The monitor gave the run up after repeated time-outs (until the next run starts): the run
    // ends saying so in gaveUpStatus's words.
    bool hasGivenUpAfterTimeouts() const { return m_gaveUpAfterTimeouts; }
    static QString gaveUpStatus();
    void startTimeoutTimer();
    void stopTimeoutTimer();
    void handleMatchingTimeout();
    // Calls off the analyses under way, then asks the screens to run their page again.
    void restartMatching();
    // Ends every analysis under way without storing anything.
    void cancelAnalyses();

    // --- Operations ---
    // True when the investor has a match row for the user afterwards (stored now or before).
    // Within one bulk run (while isRunningMatching holds) an investor whose analysis already
    // ended without a match is not sent to the AI service again.
    QCoro::Task<bool> analyzeInvestorMatch(AngelInvestor investor, QUuid userId);
    // True when at least one investor was loaded; an Unauthorized error when nobody is signed in.
    QCoro::Task<BackendResult<bool>> loadMatchedInvestors();
    QCoro::Task<std::optional<ProfileData>> fetchProfileData(QUuid userId);
    QCoro::Task<std::optional<QString>> fetchSimplifiedExperiences(QUuid investorId);
    // The experiences filtered to what fits the founder's company, or nothing.
    QCoro::Task<std::optional<QString>> summarizeExperiences(QString experiences, ProfileData profile);
    // The same for an analysis holding `token`: nothing is sent once it is cancelled.
    QCoro::Task<std::optional<QString>> summarize(QString experiences, ProfileData profile, MatchingCancellation::Token token);
    // (aspect key, answer text); the failure text when every attempt failed.
    QCoro::Task<std::pair<QString, QString>> analyzeAspect(AngelInvestor investor, QString aspectName, ProfileData profile);
    // The answer text; the fallback text when every attempt failed.
    QCoro::Task<QString> generateFinalRecommendation(AngelInvestor investor, AspectAnswers results, ProfileData profile);

Q_SIGNALS:
    void isRunningMatchingChanged();
    void matchingProgressChanged();
    void matchingStatusChanged();
    void matchedInvestorsChanged();
    void analysisCountsChanged();

private:
    using Token = MatchingCancellation::Token;

    // The analysis once this pair is claimed and a slot is free.
    QCoro::Task<bool> analyzeClaimedInvestor(AngelInvestor investor, QUuid userId, Token token);
    // The fetched experiences as the prompts carry them: unchanged, summarised or cut.
    QCoro::Task<std::optional<QString>> experienceTextFor(AngelInvestor investor, std::optional<QString> fetched,
                                                          ProfileData profile, Token token);
    QCoro::Task<std::pair<QString, QString>> rateAspect(AngelInvestor investor, QString aspectName, ProfileData profile, Token token);
    QCoro::Task<std::optional<QString>> requestFinalRecommendation(AngelInvestor investor, AspectAnswers results,
                                                                   ProfileData profile, Token token);
    QCoro::Task<bool> storeMatch(MatchData match, QString investorName);

    void stopAfterRepeatedTimeouts();
    // The analysis asked the AI service and found no match to store: the run leaves it be.
    void rememberUnmatchedInRun(const QUuid &userId, const QUuid &investorId);
    static void postInvestorProcessed(const QUuid &investorId);
    QString pairKey(const QUuid &userId, const QUuid &investorId) const;

    MatchingContext m_context;
    std::optional<MatchingAiConfiguration> m_aiConfiguration;

    bool m_isRunningMatching = false;
    double m_matchingProgress = 0.0;
    QString m_matchingStatus;
    QList<AngelInvestor> m_matchedInvestors;
    quint64 m_loadGeneration = 0;
    int m_analysesDone = 0;
    int m_analysesTotal = 0;
    bool m_stopRequested = false;

    std::optional<QDateTime> m_matchingStartTime;
    QTimer *m_timeoutTimer = nullptr;
    int m_restartCount = 0;
    bool m_gaveUpAfterTimeouts = false;
    std::optional<QDateTime> m_lastRestartTime;

    std::shared_ptr<MatchingRateLimiter> m_rateLimiter;
    MatchingCancellation *m_cancellation = nullptr;
    AsyncSemaphore *m_analysisSlots = nullptr;
    // One gate per user and investor under analysis, so that a second analysis of the pair
    // waits for the first and then finds its row instead of repeating the AI work.
    QHash<QString, QPointer<AsyncSemaphore>> m_pairGates;
    // Pairs analysed without a match during the current bulk run.
    QSet<QString> m_unmatchedInRun;
};
