// The board's warm-introduction research: the mutual connections through whom the founder could
// be introduced to each investor. A research that wrote its final signal ends finished, with no
// words: the summary of mutual connections that the board opens says what it found. A run in
// which every investor failed ends as failed, with the reason, instead of an empty summary.
#pragma once

#include "services/automation/BoardAutomationRun.h"

#include <QSet>

class WarmIntroResearchRun : public BoardAutomationRun
{
    Q_OBJECT
public:
    // The run of this bridge (made on first use, a child of the bridge).
    static WarmIntroResearchRun &of(PythonBridgeService &bridge);
    // A finished research's outcome: the board opens its summary.
    static bool opensSummary(const RunOutcome &outcome) { return outcome.end == RunEnd::Finished && outcome.message.isEmpty(); }

    // Starts the research for these profiles under a record of runs. False, with nothing
    // started, while this or another outreach run goes on.
    bool start(const QStringList &links, RunCenter &runs);

private:
    explicit WarmIntroResearchRun(PythonBridgeService &bridge);
    void noteFailedProfile(const QString &link, const Failure &failure) override;
    void endWithFinalSignal();
    // "<failed>: <why>. <what to do>" of the last investor that failed.
    QString failureSentence(const QString &failed) const;

    QSet<QString> m_links;
    QSet<QString> m_failedLinks;
};
