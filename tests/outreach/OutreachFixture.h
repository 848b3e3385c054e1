// A signed-in founder on the account session's embedded backend (a temporary folder per test
// binary) with board rows on demand, shortened delays, the console captured and the shared
// progress reset after each test.
#pragma once

#include "support/ConsoleCapture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

class OutreachFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new account, signed in; returns its e-mail address (the password is fixed).
    QString signUpFounder();
    void signInAgain(const QString &email);
    void signOut();
    // linkedin_profiles rows of the signed-in founder, marked for contact unless the columns
    // say otherwise; returns their ids in order.
    QStringList addBoardRows(const QList<QJsonObject> &rows);
    QString addBoardRow(const QJsonObject &columns);
    // The founder's row with this id, as stored.
    QJsonObject storedRow(const QString &table, const QString &id);
    void insertRows(const QString &table, const QJsonArray &rows);

    static inline const QString password = QStringLiteral("a long passphrase");
    std::unique_ptr<ConsoleCapture> console;
};
