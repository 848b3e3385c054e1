// A signed-in founder on the account session's embedded backend (a temporary folder per test
// binary), with an onboarding row, researched-profile rows on demand, CSV files in a temporary
// folder, shortened delays and the console captured.
#pragma once

#include "services/research/CSVUploadViewModel.h"
#include "support/ConsoleCapture.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// The links of queue entries, in order.
QStringList linksOf(const QList<InvestorData> &entries);

class ResearchFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new account, signed in; its onboarding row is written unless told otherwise.
    void signUpFounder(bool withProfileRow = true);
    // The founder signs out and in again, as at the app's next start.
    void signInAgain();
    // signUpFounder() with the company details the CSV screen asks for before it imports.
    void signUpFounderWithCompanyDetails();
    // Replaces the founder's onboarding row (with these columns over a complete one) and reloads it.
    void writeFounderRow(const QJsonObject &columns = {});
    // Deletes the founder's onboarding row from the backend; the session keeps the profile it read.
    void removeFounderRow();
    // A linkedin_profiles row of the founder with this link and these columns.
    void addResearchedRow(const QString &profileUrl, const QJsonObject &columns = {});
    // Many researched rows in one request, so a page of them costs one round trip.
    void addResearchedRows(const QStringList &profileUrls, const QJsonObject &columns = {});
    std::unique_ptr<CSVUploadViewModel> makeViewModel();
    QUrl writeCsv(const QString &name, const QByteArray &content);
    QStringList queuedLinks() const;

    QString founderEmail;
    QTemporaryDir files;
    std::unique_ptr<ConsoleCapture> console;
};
