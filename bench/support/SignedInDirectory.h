// A generated investor directory served by the embedded backend with a founder signed up on it,
// for the benchmarks that load through the app's search and workflow models. A program makes
// one and keeps it for all its runs.
#pragma once

#include "EmbeddedBackend.h"
#include "features/dashboard/WorkflowContext.h"
#include "features/search/SearchContext.h"
#include "platform/backend/BackendClient.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

class SignedInDirectory
{
public:
    SignedInDirectory(int investorCount, const QString &email);

    BackendClient &client() const { return *m_client; }
    QUuid userId() const { return m_userId; }
    QString databasePath() const;

    SearchContext searchContext() const;
    WorkflowContext workflowContext() const;

    // The first count investors in id order, with the given columns.
    QJsonArray firstInvestors(int count, const QString &columns) const;
    void insert(const QString &table, const QJsonArray &rows);

private:
    QTemporaryDir m_folder;
    EmbeddedBackend m_backend;
    std::unique_ptr<BackendClient> m_client;
    QUuid m_userId;
};
