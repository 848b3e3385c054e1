// The fund-raising workflow over the search tests' founder and directory: a workflow context on
// the embedded backend, research runs that the test starts and ends by hand, helpers that
// write the founder's researched profiles, and the screen over a bridge running the real scripts.
#pragma once

#include "SearchFixture.h"

#include "features/dashboard/DashboardViewModel.h"
#include "services/research/WorkflowResearchRun.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class DashboardView;
class QPushButton;
namespace automation_test {
class BridgeFixture;
}

// A research run that records its links and ends when the test says so.
class ScriptedResearchRun : public WorkflowResearchRun
{
    Q_OBJECT
public:
    using WorkflowResearchRun::WorkflowResearchRun;

    bool start(const QStringList &links, RunRecord *research, QString *refusal) override;
    void stop() override;
    QString pauseStatus() const override { return pause; }
    qint64 researchedCount() const override { return researched; }
    // The run waits between batches with these words, or goes on when they are empty.
    void pauseWith(const QString &words);
    // The run has researched one more of its investors.
    void researchOne();

    QStringList links;
    QString refusal;   // set to refuse the start
    bool stopAsked = false;
    QString pause;
    qint64 researched = 0;
};

class DashboardFixture : public SearchFixture
{
protected:
    // Out of line: the screen's type is complete only there, whichever test files share a unit.
    DashboardFixture();
    ~DashboardFixture() override;
    void SetUp() override;
    void TearDown() override;

    WorkflowContext workflowContext(bool signedIn = true);
    std::unique_ptr<DashboardViewModel> makeDashboard(bool signedIn = true);

    // An investor with this LinkedIn link (none when empty); its id in upper case.
    QString addLinkedInvestor(const QString &name, const QString &linkedin);
    void addProfile(const QString &profileUrl, const QJsonObject &extra = {});
    // Changes the founder's row of this link, as the research scripts do when they save it again.
    void updateProfileRow(const QString &profileUrl, const QJsonObject &values);
    QString addProfileReturningId(const QString &profileUrl, const QJsonObject &extra = {});

    // Ends the newest run: profiles for the given links are written complete first.
    void finishLatestRun(const QStringList &completedLinks);

    // Runs the repository's scripts as the signed-in founder, reading LinkedIn from this source
    // folder, and sets the bridge up; false when that fails.
    bool prepareFounderBridge(automation_test::BridgeFixture &bridge, const QString &linkedInSource);
    // Shows the "Auto-Wizard" screen over this workflow as `screen`; its matching asks the fake
    // AI service. The helpers below read that screen.
    void showDashboardOn(const WorkflowContext &workflow);
    DashboardViewModel &model() const;
    QPushButton *control() const;
    bool controlReads(const QString &text) const;
    // The text of the visible label of this name; empty when it is hidden.
    QString shown(const QString &name) const;

    std::unique_ptr<DashboardView> screen;
    QList<QPointer<ScriptedResearchRun>> runs;
    QString nextRefusal;
    int matchingCancels = 0;
};
