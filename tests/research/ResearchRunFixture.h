// A research run end to end: the signed-in founder of ResearchFixture, the repository's scripts
// through a bridge of the test's own, and a LinkedIn source folder written by the demo generator
// for invented investors.
#pragma once

#include "ResearchFixture.h"
#include "automation/AutomationTestSupport.h"

#include "services/research/InvestorData.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>

class ResearchRunFixture : public ResearchFixture
{
protected:
    // The reason of the rows a test stores as researched before a run.
    static inline const QString researchedBefore = QStringLiteral("Researched before");

    // A run whose every profile fails for one reason the research script reports.
    struct FailingRun
    {
        const char *name;
        QStringList links;
        QString sourceFolder; // the folder the setting names for the run
        QString why;          // the translator's words of the reason, a sentence without its capital
        QString step;         // and what mends it
        // Why the run stopped: what the strip says after "Research stopped: ".
        QString runReason() const { return why + QStringLiteral(" The investors researched so far are kept. ") + step; }
        // Why a row's research failed.
        QString rowReason() const { return why + QLatin1Char(' ') + step; }
    };
    // Profiles the source folder does not hold, and a source folder that does not exist.
    QList<FailingRun> failingRuns();
    // The LinkedIn source folder setting names this folder from now on.
    static void useSourceFolder(const QString &folder);

    void SetUp() override;
    void TearDown() override;

    // The links of `count` invented investors, written to the source folder.
    QStringList sourceLinks(int count);
    // The links of the first `count` demo investors (the ones the embedded backend seeds), written
    // to the source folder as `dorizozo-backend demo-data --source` writes them.
    QStringList demoSourceLinks(int count);
    // A link the source folder does not know.
    static QString unknownLink();
    void queue(const QStringList &links);
    // The bridge runs this test script (tests/automation/scripts) as its research script.
    void useResearchScript(const QString &testFileName);
    // A view model on the shared queue that launches through the test's bridge.
    std::unique_ptr<CSVUploadViewModel> makeRunViewModel();
    // The founder's onboarding row as the backend holds it now.
    QJsonObject founderRow();
    qint64 researchedToday();
    // How many of these links have a profile of the founder that the research script wrote
    // (not rows a test stored as researchedBefore), whether or not the app followed the child.
    qsizetype researchedProfilesOf(const QStringList &links);
    ConnectionStatus statusOf(const QString &link) const;
    // Spins until no research child runs and the run's flag is clear.
    bool waitForRunToSettle(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    std::unique_ptr<automation_test::BridgeFixture> bridge;

private:
    QString m_source;
    int m_written = 0;
};
