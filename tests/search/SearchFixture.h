// The investor search over the embedded backend on a temporary folder: one signed-up founder
// with a profile row, a directory written straight into the database, the fake AI service
// behind a matching engine, delays shortened a thousand times.
#pragma once

#include "EmbeddedBackend.h"
#include "fakes/FakeAiService.h"
#include "features/search/ExploreInvestorsViewModel.h"
#include "platform/backend/BackendClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

class SearchFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A context on the fixture's backend, engine and user; signed out when asked.
    SearchContext context(bool signedIn = true);
    std::unique_ptr<ExploreInvestorsViewModel> makeModel(bool signedIn = true);

    // Writes investor rows (each needs at least a name); ids and links are made up when absent.
    QList<QUuid> addInvestors(const QList<QJsonObject> &rows);
    QUuid addInvestor(const QString &name, const QJsonObject &extra = {});
    // Rows of a table the founder owns, through the founder's session.
    QJsonArray rowsOf(const QString &table, const QString &columns = QStringLiteral("*"));
    void insertRow(const QString &table, const QJsonObject &row);
    void updateProfile(const QJsonObject &values);
    void addMatch(const QUuid &investorId, double score);
    // Enough universal answers for `investors` analyses.
    void enqueueAnalyses(int investors);

    QTemporaryDir dir;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QUuid userId;
    std::unique_ptr<FakeAiService> fake;
    std::unique_ptr<LLMMatchingService> engine;
    std::unique_ptr<ResearchQueueStore> queue;
};
