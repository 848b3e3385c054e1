// The logic of step three's CRM table: the approved investors in review order, their contact
// status, and the start of the LinkedIn connection requests for them when the step's play
// button asks (each profile link once, empty links left out, nothing started without a link or
// while a run is under way; a start that fails says why). It also reports the closing of an
// investor's detail sheet.
#pragma once

#include "models/Investor.h"
#include "services/automation/AutomationResult.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class DashboardViewModel;
struct WorkflowContext;

class CRMTableViewModel : public QObject
{
    Q_OBJECT
public:
    // What the table reaches outside the workflow; tests replace each.
    struct Services
    {
        std::function<void(const QStringList &links, AutomationCompletion completion)> runConnectionRequests;
        std::function<void(const QString &name, const QVariantMap &parameters)> logEvent;

        // The workflow's automation and the application's analytics.
        static Services forWorkflow(const WorkflowContext &workflow);
    };

    // "connection request sent", "contacted" or "replied" in any letter case.
    static bool isContacted(const QString &status);
    // The approved investors of the review list, in its order.
    static QList<Investor> approvedInvestors(const QList<Investor> &investorsForReview, const QStringList &approved);
    // Each non-empty link once, by its canonical form, in list order.
    static QStringList outreachLinks(const QList<Investor> &approved);

    CRMTableViewModel(DashboardViewModel *dashboard, Services services, QObject *parent = nullptr);

    DashboardViewModel *dashboard() const;
    QList<Investor> approvedInvestors() const;
    bool isLoadingOutreach() const;
    QString outreachError() const;

    // Starts the connection requests; false when nothing was started.
    bool startOutreachCampaign();
    // The bridge's answer to a start: a failed start ends the sending state.
    static void onConnectionRequestsResult(const AutomationResult &result, QPointer<DashboardViewModel> dashboard);
    void closeInvestorDetail(const Investor &investor);
    // "Manually search investors".
    void navigateToInvestorDatabase();

Q_SIGNALS:
    void changed();

private:
    QPointer<DashboardViewModel> m_dashboard;
    Services m_services;
};
