// LinkedInInboxViewModel: whether the founder has finished the inbox set-up wizard. The flag says
// the founder went through the wizard's LinkedIn sign-in and first pull, which the settings' inbox
// pages do not do, so filling those pages leaves it as it is; the wizard opens on what they stored.
// A missing row or a flag that is not true asks for the wizard; a failed request does not, since
// it cannot tell a founder who finished the set-up from one who has not.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "features/inbox/InboxQueries.h"
#include "platform/ConsoleOutput.h"
#include "platform/backend/BackendClient.h"
#include "services/failure/FailureWords.h"

#include <QJsonObject>

void LinkedInInboxViewModel::setInboxSetupState(InboxSetupState state, const QString &error)
{
    if (m_inboxSetupState == state && m_inboxSetupError == error)
        return;
    m_inboxSetupState = state;
    m_inboxSetupError = error;
    Q_EMIT inboxSetupStateChanged();
}

QCoro::Task<> LinkedInInboxViewModel::checkLinkedInOnboardingStatus()
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId)
        co_return;
    const quint64 check = ++m_setupCheckGeneration;
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);
    BackendQuery query = queries.table(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("linkedin_onboarding_completed")).eq(QStringLiteral("user_id"), queries.userFilter()).limit(1);
    const BackendResult<QueryResponse> answer = co_await query.execute();
    if (!self || check != m_setupCheckGeneration)
        co_return;
    if (!answer) {
        ConsoleOutput::printLine(QStringLiteral("❌ Error checking LinkedIn onboarding status: ") + answer.error().description());
        // After the screen's own "Could not check your inbox set-up: ".
        setInboxSetupState(InboxSetupState::CheckFailed,
                           FailureWords::reason({.failed = QStringLiteral("Could not check your inbox set-up"), .retry = QStringLiteral("press Retry")},
                                                Failure::fromBackend(answer.error())));
        co_return;
    }
    const QJsonArray rows = answer->rows();
    const bool completed = !rows.isEmpty() && rows.first().toObject().value(QStringLiteral("linkedin_onboarding_completed")).toBool(false);
    ConsoleOutput::printLine(QStringLiteral("📋 LinkedIn onboarding status: ") + (completed ? QStringLiteral("completed") : QStringLiteral("pending")));
    setInboxSetupState(completed ? InboxSetupState::Completed : InboxSetupState::Pending);
}

QCoro::Task<> LinkedInInboxViewModel::retryLoad()
{
    QPointer<LinkedInInboxViewModel> self(this);
    if (m_inboxSetupState == InboxSetupState::CheckFailed) {
        co_await checkLinkedInOnboardingStatus();
        if (!self)
            co_return;
    }
    co_await fetchChatThreads();
}

void LinkedInInboxViewModel::handleLinkedInOnboardingComplete()
{
    ConsoleOutput::printLine(QStringLiteral("🚀 Starting first message pull and draft generation after LinkedIn onboarding"));
    ++m_setupCheckGeneration;
    setInboxSetupState(InboxSetupState::Completed);
    // The first pull is a "Draft Responses" run: it collects the conversations and drafts the
    // answers, with the run's progress in the header.
    runAgent(InboxAgentType::Draft, true);
    ConsoleOutput::printLine(QStringLiteral("✅ First message pull and draft generation initiated"));
}
