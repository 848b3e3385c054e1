// A founder signed in on the account session's embedded backend, with linkedin_profiles rows on
// demand (every message column filled), investors built over them, shortened delays and the
// console captured.
#pragma once

#include "features/detail/InvestorDetailContext.h"
#include "features/detail/MessageColumn.h"
#include "models/Investor.h"
#include "support/ConsoleCapture.h"

#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

class DetailFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static QList<MessageColumn> allMessageColumns();
    // The text a fresh row holds in a message column.
    static QString storedMessage(MessageColumn column);
    // A row of the signed-in founder; returns its id.
    static QString insertProfileRow(const QJsonObject &columns = {});
    // The row as the signed-in founder reads it; empty when it cannot be read.
    static QJsonObject readRow(const QString &id);
    // An investor over that row, with or without enrichment data.
    static Investor investorFor(const QString &rowId, bool withApolloData);

    QString m_founderEmail;
    std::unique_ptr<ConsoleCapture> m_console;
};
