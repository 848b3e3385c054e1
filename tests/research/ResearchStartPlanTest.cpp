#include "services/research/ResearchStartPlan.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QString planLink(const char *name)
{
    return QStringLiteral("https://www.linkedin.com/in/") + QLatin1String(name);
}

InvestorData queued(const char *name, ConnectionStatus status)
{
    InvestorData entry = InvestorData::pending(planLink(name));
    entry.status = status;
    return entry;
}

// A CSV screen row for the link, researched as far as the texts given.
CombinedProfileData researchedRow(const char *name, std::optional<QString> reason, std::optional<QString> connectionRequest)
{
    SupabaseProfile profile;
    profile.profile_url = planLink(name);
    profile.reason = std::move(reason);
    profile.linkedin_connection_request = std::move(connectionRequest);
    return CombinedProfileData::forEntry(InvestorData::pending(planLink(name)), profile);
}

QStringList linksOf(std::initializer_list<const char *> names)
{
    QStringList links;
    for (const char *name : names)
        links.append(planLink(name));
    return links;
}

// What a run's start decides for its queue: complete research marks an entry connected, anything
// else puts it back to pending; of the pending entries in the run's scope, those whose row has a
// usable reason are not researched again (unless the run researches everything again).
TEST(ResearchStartPlanTest, SettlesTheQueueAndPicksTheLinksStillToResearch)
{
    const QList<InvestorData> entries = {
        queued("complete", ConnectionStatus::Error),     // complete research: connected
        queued("stale", ConnectionStatus::Connected),    // no research row: back to pending
        queued("reasoned", ConnectionStatus::Pending),   // a reason, no request: not again
        queued("na", ConnectionStatus::Pending),         // "N/A" is no reason: researched
        queued("fresh", ConnectionStatus::Pending),      // nothing known: researched
        queued("outside", ConnectionStatus::Pending),    // out of a scoped run
        queued("fresh", ConnectionStatus::Processing),   // the same person again
    };
    const QList<CombinedProfileData> rows = {
        researchedRow("complete", QStringLiteral("Backs tools"), QStringLiteral("Hello")),
        researchedRow("reasoned", QStringLiteral("Backs labs"), std::nullopt),
        researchedRow("na", QStringLiteral("N/A"), QStringLiteral("Hello")),
    };
    struct PlanCase
    {
        const char *name;
        QStringList scope;
        bool settle;
        bool researchAgain;
        QStringList work;
        qsizetype pending;
        QHash<QString, ConnectionStatus> changes;
    };
    const QList<PlanCase> cases = {
        {"a start settles first",
         {},
         true,
         false,
         linksOf({"stale", "na", "fresh", "outside"}),
         6,
         {{planLink("complete"), ConnectionStatus::Connected},
          {planLink("stale"), ConnectionStatus::Pending},
          {planLink("reasoned"), ConnectionStatus::Connected},
          {planLink("fresh"), ConnectionStatus::Pending}}},
        {"the next batch takes the queue as it is",
         {},
         false,
         false,
         linksOf({"na", "fresh", "outside"}),
         4,
         {{planLink("reasoned"), ConnectionStatus::Connected}}},
        {"a scoped run counts its own links only", linksOf({"reasoned", "fresh"}), false, false, linksOf({"fresh"}), 2,
         {{planLink("reasoned"), ConnectionStatus::Connected}}},
        {"a rerun researches the reasoned link again", {}, false, true, linksOf({"reasoned", "na", "fresh", "outside"}), 4, {}},
    };
    for (const PlanCase &planCase : cases) {
        SCOPED_TRACE(planCase.name);
        const ResearchStartPlan plan =
            ResearchStartPlan::of({entries, rows, QSet<QString>(planCase.scope.cbegin(), planCase.scope.cend()), planCase.settle, planCase.researchAgain});
        EXPECT_EQ(plan.work, planCase.work);
        EXPECT_EQ(plan.pendingCount, planCase.pending);
        EXPECT_EQ(plan.changes, planCase.changes);

        // Applied, every entry of a changed link takes its new status, the others keep theirs.
        QList<InvestorData> applied = entries;
        plan.applyTo(applied);
        for (qsizetype at = 0; at < entries.size(); ++at) {
            const auto changed = planCase.changes.constFind(entries.at(at).linkedinLink);
            EXPECT_EQ(applied.at(at).status, changed == planCase.changes.cend() ? entries.at(at).status : *changed)
                << entries.at(at).linkedinLink.toStdString();
        }
    }
}

} // namespace
