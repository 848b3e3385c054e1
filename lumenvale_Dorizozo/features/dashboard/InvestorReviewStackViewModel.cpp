#include "features/dashboard/InvestorReviewStackViewModel.h"

#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/WorkflowLists.h"
#include "platform/DelayScale.h"
#include "services/infra/ConsoleLine.h"

#include <QTimer>

InvestorReviewStackViewModel::Swipe InvestorReviewStackViewModel::swipeFor(double horizontalTranslation)
{
    if (horizontalTranslation > swipeThreshold)
        return Swipe::approve;
    if (horizontalTranslation < -swipeThreshold)
        return Swipe::reject;
    return Swipe::springBack;
}

InvestorReviewStackViewModel::InvestorReviewStackViewModel(DashboardViewModel *dashboard, QObject *parent)
    : QObject(parent)
    , m_dashboard(dashboard)
{
    connect(dashboard, &DashboardViewModel::reviewChanged, this, &InvestorReviewStackViewModel::changed);
}

DashboardViewModel *InvestorReviewStackViewModel::dashboard() const
{
    return m_dashboard;
}

std::optional<Investor> InvestorReviewStackViewModel::currentInvestor() const
{
    if (!m_dashboard || m_dashboard->investorsForReview().isEmpty())
        return std::nullopt;
    const QList<Investor> pending =
        WorkflowLists::pendingReviewInvestors(m_dashboard->investorsForReview(), m_dashboard->approvedInvestors(), m_dashboard->rejectedInvestors());
    for (const Investor &investor : pending) {
        if (investor.supabaseId().isEmpty()) {
            printConsoleLine(QStringLiteral("⚠️ [CURRENT_INVESTOR] Skipping investor with empty supabaseId"));
            continue;
        }
        return investor;
    }
    return std::nullopt;
}

InvestorReviewStackViewModel::Content InvestorReviewStackViewModel::content() const
{
    if (currentInvestor())
        return Content::card;
    return m_dashboard && m_dashboard->allInvestorsReviewed() ? Content::completion : Content::preparing;
}

qsizetype InvestorReviewStackViewModel::approvedCount() const
{
    return m_dashboard ? m_dashboard->approvedInvestors().size() : 0;
}

bool InvestorReviewStackViewModel::approve(const QString &supabaseId)
{
    return decide(supabaseId, true);
}

bool InvestorReviewStackViewModel::reject(const QString &supabaseId)
{
    return decide(supabaseId, false);
}

bool InvestorReviewStackViewModel::decide(const QString &supabaseId, bool approve)
{
    const QString operation = approve ? QStringLiteral("approveCurrentInvestor") : QStringLiteral("rejectCurrentInvestor");
    printConsoleLine(QStringLiteral("🎯 %1() called").arg(operation));
    const std::optional<Investor> current = currentInvestor();
    if (!current) {
        printConsoleLine(QStringLiteral("❌ %1: No current investor").arg(operation));
        return false;
    }
    // A second press or a late swipe belongs to a card that is gone: it decides nothing.
    if (WorkflowLists::idKey(current->supabaseId()) != WorkflowLists::idKey(supabaseId)) {
        printConsoleLine(QStringLiteral("❌ %1: %2 is no longer the current investor").arg(operation, supabaseId));
        return false;
    }
    if (approve)
        m_dashboard->approveInvestor(current->supabaseId());
    else
        m_dashboard->rejectInvestor(current->supabaseId());
    if (m_dashboard->allInvestorsReviewed()) {
        printConsoleLine(QStringLiteral("✅ Last investor reviewed. Transitioning to CRM table."));
        QPointer<DashboardViewModel> dashboard = m_dashboard;
        QTimer::singleShot(DelayScale::scaledMs(reviewEndDelayMs), dashboard, [dashboard] {
            if (dashboard)
                dashboard->setInvestorReviewActive(false);
        });
    }
    return true;
}

InvestorReviewStackViewModel::Swipe InvestorReviewStackViewModel::dragEnded(const QString &supabaseId, double horizontalTranslation)
{
    const Swipe swipe = swipeFor(horizontalTranslation);
    if (swipe == Swipe::approve)
        approve(supabaseId);
    else if (swipe == Swipe::reject)
        reject(supabaseId);
    return swipe;
}

void InvestorReviewStackViewModel::cardAppeared()
{
    if (!m_dashboard || m_dashboard->isInvestorReviewActive())
        return;
    printConsoleLine(QStringLiteral("🎯 Card appeared - setting isInvestorReviewActive to true"));
    m_dashboard->setInvestorReviewActive(true);
}

void InvestorReviewStackViewModel::viewCRM()
{
    if (m_dashboard)
        m_dashboard->setInvestorReviewActive(false);
}
