// The research automation's "PROGRESS:" lines as CSVUploadViewModel's run reads them: progress
// of the shared state, the queue's statuses, the day's counters and the end of a batch.
#include "services/research/CSVUploadViewModel.h"

#include "services/failure/FailureLog.h"
#include "models/ResearchLimits.h"
#include "platform/DelayScale.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/ScriptFailureCause.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/research/ResearchFailures.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/ProcessingStateManager.h"

#include <QJsonObject>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

std::optional<qint64> progressCount(const QStringList &fields, qsizetype position)
{
    if (position >= fields.size())
        return std::nullopt;
    return ResearchLimits::wholeDecimal(fields.at(position));
}

// The text after the n-th ":" of the line; empty when the line has fewer.
QString progressTextAfterColon(const QString &line, int n)
{
    qsizetype position = -1;
    for (int found = 0; found < n; ++found) {
        position = line.indexOf(QLatin1Char(':'), position + 1);
        if (position < 0)
            return {};
    }
    return line.mid(position + 1);
}

// The link of a "PROGRESS:COMPLETE:<link>" line: everything after its second ":".
std::optional<QString> completedProfileLink(const QString &line)
{
    const qsizetype first = line.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return std::nullopt;
    return line.mid(second + 1);
}

bool looksLikeProfileLink(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("linkedin.com/"), Qt::CaseInsensitive);
}

} // namespace

bool CSVUploadViewModel::appliesProgressLine(const QVariantMap &info) const
{
    const QString script = info.value(PythonBridgeService::ScriptKey).toString();
    return m_currentProcess && (script.isEmpty() || script == PythonBridgeService::ResearchScript);
}

bool CSVUploadViewModel::isLineOfStoppedChild(const QVariantMap &info) const
{
    const QString script = info.value(PythonBridgeService::ScriptKey).toString();
    return !m_currentProcess && m_stoppedChild && (script.isEmpty() || script == PythonBridgeService::ResearchScript);
}

void CSVUploadViewModel::countProfileOfStoppedChild(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (fields.size() < 2 || fields.at(1) != u"COMPLETE")
        return;
    // The run's progress says it stopped; the profile its child still saved counts all the same.
    if (const std::optional<QString> link = completedProfileLink(line)) {
        m_logger.info(QStringLiteral("The stopped research child still completed %1").arg(*link));
        countResearchedProfile(*link);
    }
}

void CSVUploadViewModel::handleLogMessage(const QString &fullLine)
{
    // A failure's cause field ends its line: the rest reads as lines without one do.
    const ScriptFailureCause::Split split = ScriptFailureCause::split(fullLine);
    const QString &line = split.rest;
    const QStringList fields = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (fields.size() < 2)
        return;
    const QString phase = fields.at(1);
    const qint64 queued = investors().size();

    // The counts are the child's own: its batch's length and the profiles it has researched, the
    // rule the footer's batch count follows too (a failed profile is not researched).
    if (phase == u"START") {
        m_stateManager->setTotalProfiles(progressCount(fields, 2).value_or(queued));
        m_stateManager->setCurrentProgress(0.0);
        m_stateManager->setCurrentIndex(0);
        m_stateManager->setCurrentPhase(QStringLiteral("Starting LinkedIn Profile Analysis"));
    } else if (phase == u"PROFILE") {
        const std::optional<qint64> index = progressCount(fields, 2);
        const std::optional<qint64> total = progressCount(fields, 3);
        if (index && total) {
            m_stateManager->setTotalProfiles(*total);
            // The link is everything after the fourth ":", its scheme's colon included.
            if (fields.size() > 4) {
                const QString link = progressTextAfterColon(line, 4);
                m_stateManager->setCurrentProfileUrl(link);
                // Researched again: an earlier failure no longer stands.
                ResearchFailures::shared().forget(runUser(), link);
            }
            m_stateManager->setCurrentPhase(QStringLiteral("Processing Profile %1 of %2").arg(*index).arg(*total));
        }
    } else if (phase == u"COMPLETE") {
        m_logger.info(QStringLiteral("Received COMPLETE log string: '%1'").arg(line));
        const std::optional<QString> link = completedProfileLink(line);
        if (!link) {
            m_logger.error(QStringLiteral("❌ Malformed COMPLETE message: '%1' - Parts count: %2").arg(line).arg(line.contains(QLatin1Char(':')) ? 2 : 1));
            return;
        }
        handleCompletedProfile(*link);
    } else if (phase == u"ERROR") {
        handleProgressError(line, fields, split.code);
    } else if (phase == u"FAILED") {
        // Nothing of the batch went through: the run fails with this cause once its child ends.
        m_batchFailure = ScriptFailureCause::failure(split.code, progressTextAfterColon(line, 2));
        FailureLog::error(m_logger, QStringLiteral("The research batch failed as a whole: "), *m_batchFailure);
    } else if ((phase == u"FINISHED" || phase == u"ALL_COMPLETE") && m_batchFailure) {
        m_logger.info(QStringLiteral("Received PROGRESS:%1 of a batch that failed as a whole").arg(phase));
    } else if (phase == u"FINISHED" || phase == u"ALL_COMPLETE") {
        m_logger.info(QStringLiteral("Received explicit completion signal: PROGRESS:%1").arg(phase));
        markBatchConnected(QStringLiteral("PROGRESS:") + phase + QStringLiteral(" signal"));
        m_stateManager->setIsProcessing(false);
        m_stateManager->reset();
        QPointer<CSVUploadViewModel> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->handleProcessCompletion(false);
            },
            Qt::QueuedConnection);
    } else if (phase == u"REDIRECT") {
        if (fields.size() >= 3 && fields.at(2) == u"INVESTOR_TABLE") {
            m_logger.info(QStringLiteral("🔄 Detected redirect instruction to Investor Table"));
            markBatchConnected(QStringLiteral("REDIRECT signal"));
            // Every batch's child ends with this line: the screen is left only when the whole run
            // is done, else the founder would be taken away from a run still under way.
            m_shortlistSwitchRequested = true;
            QTimer::singleShot(DelayScale::scaled(1000ms), this, [this] {
                m_shortlistSwitchDue = true;
                leaveForShortlistWhenRunDone();
            });
        }
    }
    scheduleProgressRefresh();
}

void CSVUploadViewModel::handleCompletedProfile(const QString &link)
{
    m_logger.info(QStringLiteral("Passed COMPLETE guard check."));
    m_logger.info(QStringLiteral("Parsed COMPLETE URL: '%1'").arg(link));
    m_stateManager->setCurrentIndex(m_stateManager->currentIndex() + 1);
    m_stateManager->setTotalProfiles(std::max(m_stateManager->totalProfiles(), m_stateManager->currentIndex()));
    m_stateManager->setCurrentPhase(QStringLiteral("Completed Profile %1 of %2").arg(m_stateManager->currentIndex()).arg(m_stateManager->totalProfiles()));
    m_stateManager->setCurrentProfileUrl(link);
    countResearchedProfile(link);
}

void CSVUploadViewModel::countResearchedProfile(const QString &link)
{
    ++m_completedThisRun;
    QPointer<CSVUploadViewModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->setCurrentBatchCount(self->m_currentBatchCount + 1);
            self->setDailyProcessedCount(self->m_dailyProcessedCount + 1);
            self->m_logger.info(QStringLiteral("Incremented local ViewModel batch count to %1 and daily count to %2")
                                    .arg(self->m_currentBatchCount)
                                    .arg(self->m_dailyProcessedCount));
        },
        Qt::QueuedConnection);
    m_logger.info(QStringLiteral("Completed processing profile with URL: %1").arg(link));
    queueLineStatus({.link = link, .to = ConnectionStatus::Connected},
                    QStringLiteral("⚠️ Could not find investor in list matching completed URL: %1").arg(link));
    incrementDailyResearchedCount(link);
}

void CSVUploadViewModel::handleProgressError(const QString &line, const QStringList &fields, const std::optional<QString> &cause)
{
    if (fields.size() < 3)
        return;
    const QString rest = progressTextAfterColon(line, 2);
    // One profile failed: its entry is marked and the batch goes on. Only an error that names
    // no profile fails the run.
    const auto failedLink = std::find_if(m_batchLinks.cbegin(), m_batchLinks.cend(), [&rest](const QString &link) {
        return !link.isEmpty() && rest.startsWith(link) && (rest.size() == link.size() || rest.at(link.size()) == u':');
    });
    if (failedLink != m_batchLinks.cend() || looksLikeProfileLink(fields.at(2))) {
        const QString link = failedLink != m_batchLinks.cend() ? *failedLink : fields.at(2);
        const QString message = rest.mid(link.size() + 1);
        m_logger.error(QStringLiteral("Research of %1 failed: %2").arg(link, message));
        ResearchFailures::shared().record(runUser(), link, ScriptFailureCause::failure(cause, message));
        queueLineStatus({.link = link, .to = ConnectionStatus::Error, .from = {ConnectionStatus::Processing, ConnectionStatus::Pending}});
        return;
    }
    const QString message = fields.mid(2).join(QLatin1Char(':'));
    QPointer<CSVUploadViewModel> self(this);
    const quint64 run = m_runNumber;
    // A Stop (or a newer start) that comes before the failure is handled wins: the stopped run
    // holds its flag until its child has exited, and ends as stopped.
    QMetaObject::invokeMethod(
        this,
        [self, failure = ScriptFailureCause::failure(cause, message), run] {
            if (self && self->m_runNumber == run)
                self->handleProcessError(failure);
        },
        Qt::QueuedConnection);
}

void CSVUploadViewModel::incrementDailyResearchedCount(const QString &link)
{
    // The profile counts for the account the run researched it for, whoever is signed in now.
    const BackendAccount account = workAccount();
    if (!account.isValid()) {
        m_logger.error(QStringLiteral("❌ Cannot call increment_daily_researched_count: User ID not found."));
        return;
    }
    callIncrementDailyResearchedCount(account, link);
}

QCoro::Task<> CSVUploadViewModel::callIncrementDailyResearchedCount(BackendAccount account, QString link)
{
    QPointer<CSVUploadViewModel> self(this);
    const QString userId = account.userId();
    QJsonObject parameters;
    parameters.insert(QStringLiteral("p_user_id"), userId);
    ++m_countWritesInFlight;
    const BackendResult<QJsonValue> result = co_await ProfileRowWriter(account).countResearchedProfile(parameters);
    if (!self)
        co_return;
    if (result)
        m_logger.info(QStringLiteral("✅ Successfully called increment_daily_researched_count for user %1 profile %2").arg(userId, link));
    else
        m_logger.error(QStringLiteral("❌ Failed to call increment_daily_researched_count for user %1 profile %2: %3")
                           .arg(userId, link, result.error().description()));
    endCountWrite();
}

void CSVUploadViewModel::endCountWrite()
{
    QPointer<CSVUploadViewModel> self(this);
    if (--m_countWritesInFlight > 0)
        return;
    Q_EMIT countWritesSettled();
    if (self)
        leaveForShortlistWhenRunDone();
}

void CSVUploadViewModel::leaveForShortlistWhenRunDone()
{
    if (!m_shortlistSwitchRequested || !m_shortlistSwitchDue)
        return;
    if (m_runState != RunState::Closed || m_currentProcess || m_countWritesInFlight > 0) {
        m_logger.info(QStringLiteral("Staying on the screen after REDIRECT: the run is still under way"));
        return;
    }
    m_shortlistSwitchRequested = false;
    m_shortlistSwitchDue = false;
    navigateToShortlist(QStringLiteral("Successfully navigated to My Investor Shortlist from explicit REDIRECT signal"),
                        QStringLiteral("❌ Failed to navigate from REDIRECT signal: selection binding is nil"));
}

void CSVUploadViewModel::scheduleProgressRefresh()
{
    QPointer<CSVUploadViewModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            Q_EMIT self->m_stateManager->progressChanged();
            Q_EMIT self->investorsChanged();
        },
        Qt::QueuedConnection);
}
