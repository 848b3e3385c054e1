// The fund-raising workflow over the search tests' founder and directory: a workflow context on
// the embedded backend, research runs that the test starts and ends by hand, and helpers that
// write the founder's researched profiles.
#pragma once

#include "SearchFixture.h"

#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/WorkflowResearchRun.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// A research run that records its links and ends when the test says so.
class ScriptedResearchRun : public WorkflowResearchRun
{
    Q_OBJECT
public:
    using WorkflowResearchRun::WorkflowResearchRun;

    bool start(const QStringList &links, QString *refusal) override;
    void stop() override;

    QStringList links;
    QString refusal;   // set to refuse the start
    bool stopped = false;
};

class DashboardFixture : public SearchFixture
{
protected:
    void SetUp() override;

    WorkflowContext workflowContext(bool signedIn = true);
    std::unique_ptr<DashboardViewModel> makeDashboard(bool signedIn = true);

    // An investor with this LinkedIn link (none when empty); its id in upper case.
    QString addLinkedInvestor(const QString &name, const QString &linkedin);
    void addProfile(const QString &profileUrl, const QJsonObject &extra = {});
    QString addProfileReturningId(const QString &profileUrl, const QJsonObject &extra = {});

    // Ends the newest run: profiles for the given links are written complete first.
    void finishLatestRun(const QStringList &completedLinks);

    QList<QPointer<ScriptedResearchRun>> runs;
    QString nextRefusal;
    int matchingCancels = 0;
};
