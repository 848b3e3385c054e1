/*
 * Derives the CRM rows from the dashboard and starts the connection requests for them. The rows,
 * the sending flag and the error are not stored here: they are read from the dashboard at each
 * call, and its review and outreach signals are passed on as changed. A play button notification
 * runs startOutreachCampaign, which checks its conditions, sets the dashboard's state and hands
 * the links to the automation. The answer returns through a static handler that writes to the
 * dashboard on the main thread.
 */
#include "features/dashboard/CRMTableViewModel.h"

#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/WorkflowLists.h"
#include "platform/NotificationCenter.h"
#include "services/automation/AutomationFailure.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"

#include <QCoreApplication>
#include <QSet>

CRMTableViewModel::Services CRMTableViewModel::Services::forWorkflow(const WorkflowContext &workflow)
{
    Services services;
    services.runConnectionRequests = workflow.runConnectionRequests;
    services.logEvent = [](const QString &name, const QVariantMap &parameters) { AnalyticsService::shared().logEvent(name, parameters); };
    return services;
}

// The whole text must match after lowering: "Contacted" counts, while "contacted today" or a
// status with a trailing space does not.
bool CRMTableViewModel::isContacted(const QString &status)
{
    const QString lower = status.toLower();
    return lower == u"connection request sent" || lower == u"contacted" || lower == u"replied";
}

// Walks the review list and uses the approved ids just as a lookup set. With A, B, C under review
// and C, A approved the result is A, C; an approved id that is not under review adds nothing.
QList<Investor> CRMTableViewModel::approvedInvestors(const QList<Investor> &investorsForReview, const QStringList &approved)
{
    const QSet<QString> approvedKeys = WorkflowLists::idKeys(approved);
    QList<Investor> kept;
    for (const Investor &investor : investorsForReview) {
        if (approvedKeys.contains(WorkflowLists::idKey(investor.supabaseId())))
            kept.append(investor);
    }
    return kept;
}

QStringList CRMTableViewModel::outreachLinks(const QList<Investor> &approved)
{
    QStringList links;
    QSet<QString> seen;
    for (const Investor &investor : approved) {
        // The canonical form serves for comparison, while the trimmed link itself is sent. When
        // two investors' links share one canonical form, the first one's spelling is kept.
        const QString key = canonicalLinkedInURL(investor.linkedInUrl);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        links.append(investor.linkedInUrl.trimmed());
    }
    return links;
}

CRMTableViewModel::CRMTableViewModel(DashboardViewModel *dashboard, Services services, QObject *parent)
    : QObject(parent)
    , m_dashboard(dashboard)
    , m_services(std::move(services))
{
    connect(dashboard, &DashboardViewModel::reviewChanged, this, &CRMTableViewModel::changed);
    connect(dashboard, &DashboardViewModel::outreachChanged, this, &CRMTableViewModel::changed);
    NotificationCenter::shared().observe(QStringLiteral("StartOutreachFromPlayButton"), this,
                                         [this](const QVariantMap &) { startOutreachCampaign(); });
}

DashboardViewModel *CRMTableViewModel::dashboard() const
{
    return m_dashboard;
}

QList<Investor> CRMTableViewModel::approvedInvestors() const
{
    if (!m_dashboard)
        return {};
    return approvedInvestors(m_dashboard->investorsForReview(), m_dashboard->approvedInvestors());
}

bool CRMTableViewModel::isLoadingOutreach() const
{
    return m_dashboard && m_dashboard->isLoadingOutreach();
}

QString CRMTableViewModel::outreachError() const
{
    return m_dashboard ? m_dashboard->outreachError() : QString();
}

// All checks come before the first change to the dashboard, so a refused start leaves the earlier
// error and flags as they were.
bool CRMTableViewModel::startOutreachCampaign()
{
    if (!m_dashboard)
        return false;
    if (m_dashboard->isLoadingOutreach()) {
        printConsoleLine(QStringLiteral("⚠️ Outreach already running - start ignored"));
        return false;
    }
    const WorkflowContext &context = m_dashboard->context();
    // A missing id provider counts the same as no signed-in user.
    const std::optional<QUuid> user = context.currentUserId ? context.currentUserId() : std::nullopt;
    if (!user) {
        printConsoleLine(QStringLiteral("❌ No user ID found"));
        return false;
    }
    const QStringList links = outreachLinks(approvedInvestors());
    if (links.isEmpty()) {
        printConsoleLine(QStringLiteral("❌ No LinkedIn links among the approved investors - nothing to send"));
        return false;
    }
    if (!m_services.runConnectionRequests) {
        printConsoleLine(QStringLiteral("❌ No outreach automation available"));
        return false;
    }
    m_dashboard->setOutreachError({});
    m_dashboard->setHasStartedOutreach(true);
    m_dashboard->setIsLoadingOutreach(true);
    // The answer may come after this view model is gone, so the callback captures a guarded
    // dashboard pointer instead of this.
    QPointer<DashboardViewModel> dashboard = m_dashboard;
    m_services.runConnectionRequests(links, [dashboard](const AutomationResult &result, QProcess *) {
        onConnectionRequestsResult(result, dashboard);
    });
    return true;
}

void CRMTableViewModel::onConnectionRequestsResult(const AutomationResult &result, QPointer<DashboardViewModel> dashboard)
{
    // Success means the requests were started, not that they are finished, so the sending flag
    // stays raised here.
    if (result.succeeded) {
        printConsoleLine(QStringLiteral("✅ Connection requests started successfully: %1").arg(result.message));
        return;
    }
    printConsoleLine(QStringLiteral("❌ Error running connection requests: %1").arg(result.error.description));
    // The bridge may answer on any thread; the flag belongs to the main thread.
    QMetaObject::invokeMethod(
        qApp,
        [dashboard, error = result.error] {
            // The dashboard can be destroyed while the call waits in the event queue, so the
            // pointer is tested here, on the main thread. The error was copied into the closure
            // because result is a reference that may not outlive the handler.
            if (!dashboard)
                return;
            dashboard->setIsLoadingOutreach(false);
            dashboard->setOutreachError(AutomationFailure::couldNotStart(QStringLiteral("Outreach"), error));
        },
        Qt::QueuedConnection);
}

void CRMTableViewModel::closeInvestorDetail(const Investor &investor)
{
    if (m_services.logEvent)
        m_services.logEvent(QStringLiteral("investor_detail_closed"), {{QStringLiteral("investor_id"), investor.supabaseId()}});
}

void CRMTableViewModel::navigateToInvestorDatabase()
{
    NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorDatabase"));
}
