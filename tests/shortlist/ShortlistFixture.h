// A signed-in founder on the account session's embedded backend (a temporary folder per test
// binary) with linkedin_profiles rows and an onboarding row on demand, CSV files in a temporary
// folder, shortened delays and the console captured.
#pragma once

#include "support/ConsoleCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

class ShortlistFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void signUpFounder();
    // The founder's onboarding row with these columns over a complete one.
    void writeFounderRow(const QJsonObject &columns);
    // Researched rows of the founder (with a reason, not archived, unless the columns say
    // otherwise), inserted in batches; returns their ids in order.
    QStringList addProfiles(const QList<QJsonObject> &rows);
    QString addProfile(const QJsonObject &columns);
    // The founder's row with this id, as stored.
    QJsonObject storedRow(const QString &id);
    QJsonArray storedRows();
    QUrl writeCsv(const QString &name, const QByteArray &content);

    QTemporaryDir files;
    std::unique_ptr<ConsoleCapture> console;
};
