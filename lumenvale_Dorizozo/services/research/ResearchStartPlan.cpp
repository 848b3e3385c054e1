#include "services/research/ResearchStartPlan.h"

namespace {

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

bool hasUsableReason(const SupabaseProfile &row)
{
    return hasText(row.reason) && *row.reason != u"N/A";
}

bool hasCompleteResearch(const SupabaseProfile &row)
{
    return hasUsableReason(row) && hasText(row.linkedin_connection_request);
}

} // namespace

ResearchStartPlan ResearchStartPlan::of(const Input &input)
{
    QSet<QString> complete;
    QSet<QString> usable;
    for (const CombinedProfileData &row : input.rows) {
        if (!row.supabaseData)
            continue;
        if (hasCompleteResearch(*row.supabaseData))
            complete.insert(row.linkedinUrl);
        if (hasUsableReason(*row.supabaseData))
            usable.insert(row.linkedinUrl);
    }

    ResearchStartPlan plan;
    // A person queued twice is researched once.
    QSet<QString> listed;
    for (const InvestorData &entry : input.entries) {
        const QString &link = entry.linkedinLink;
        ConnectionStatus status = entry.status;
        if (const auto changed = plan.changes.constFind(link); changed != plan.changes.cend()) {
            status = *changed;
        } else if (input.settle) {
            const bool researched = complete.contains(link);
            if (researched && status != ConnectionStatus::Connected) {
                status = ConnectionStatus::Connected;
                ++plan.settledConnected;
            } else if (!researched && status != ConnectionStatus::Pending) {
                status = ConnectionStatus::Pending;
                ++plan.settledPending;
            }
            if (status != entry.status)
                plan.changes.insert(link, status);
        }
        if (status != ConnectionStatus::Pending || (!input.scope.isEmpty() && !input.scope.contains(link)))
            continue;
        ++plan.pendingCount;
        if (input.researchAgain || !usable.contains(link)) {
            if (!listed.contains(link)) {
                listed.insert(link);
                plan.work.append(link);
            }
            continue;
        }
        plan.changes.insert(link, ConnectionStatus::Connected);
        ++plan.skippedResearched;
    }
    return plan;
}

void ResearchStartPlan::applyTo(QList<InvestorData> &entries) const
{
    for (InvestorData &entry : entries) {
        const auto changed = changes.constFind(entry.linkedinLink);
        if (changed != changes.cend())
            entry.status = *changed;
    }
}
