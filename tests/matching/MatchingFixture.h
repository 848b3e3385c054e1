// A matching engine wired to the embedded backend on a temporary folder (one signed-up
// founder with a profile row) and to the fake AI service, with delays shortened a thousand
// times and the engine's console lines captured.
#pragma once

#include "EmbeddedBackend.h"
#include "fakes/FakeAiService.h"
#include "models/AngelInvestor.h"
#include "platform/backend/BackendClient.h"
#include "services/matching/LLMMatchingService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

class MatchingFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An engine on the fixture's backend and fake; signed out when asked.
    std::unique_ptr<LLMMatchingService> makeEngine(bool signedIn = true);

    // Runs a query the test built to its end (the task keeps the query alive).
    static QCoro::Task<BackendResult<QueryResponse>> executeQuery(BackendQuery query);
    // Writes an investor row into the directory and returns it as the app would read it.
    AngelInvestor addInvestor(const QString &name, const QJsonObject &extraColumns = {});
    // Replaces the founder's profile row with these columns.
    void writeProfile(const QJsonObject &columns);
    // The founder's matched_investors rows, oldest first.
    QJsonArray storedMatches();
    bool analyze(LLMMatchingService &engine, const AngelInvestor &investor);
    // Starts an analysis that writes its result into `result` when it ends.
    void startAnalysis(LLMMatchingService &engine, const AngelInvestor &investor, std::optional<bool> *result);

    static FakeAiService::Reply ratingReply(int rating, const QString &reasoning = QStringLiteral("Solid overlap."));
    static FakeAiService::Reply finalReply(const QString &text);
    // Eight aspect answers with these ratings, then the final answer.
    void enqueueMatch(const QList<int> &ratings, const QString &finalText);
    // The user prompts of the recorded chat requests, in order.
    QStringList recordedPrompts() const;
    bool consoleHas(const QString &line) const { return console.contains(line); }
    int consoleCount(const QString &line) const { return static_cast<int>(console.count(line)); }

    static inline const QString founderCompany = QStringLiteral("We sell solar batteries to farms.");
    static inline const QString goodFinal =
        QStringLiteral("RECOMMENDATION: YES\nSCORE: 7\nREASONING:\n\u2022 Built a battery company.\n\n\u2022 Knows farm buyers.");

    QTemporaryDir dir;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QUuid userId;
    std::unique_ptr<FakeAiService> fake;
    std::unique_ptr<LLMMatchingService> engine;
    QStringList console;
    QStringList processedInvestorIds;
    QObject observer;
};
