/*
 * Runs the campaign screen's reload and save as coroutines over the store and keeps the one
 * outcome the screen shows. Since the screen can be hidden or destroyed while either waits, each
 * checks after its wait that the object still exists, and the reload also checks that its
 * appearance is still the current one.
 */
#include "features/profile/campaign/OutreachCampaignViewModel.h"

#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/SessionServices.h"

#include <QPointer>

OutreachCampaignViewModel::OutreachCampaignViewModel(QObject *parent)
    : QObject(parent)
    , m_store(new ProfileViewModel(this))
{
    // A line speaks of the latest action: later edits are not saved, and a sequence that loaded
    // again no longer keeps its edits from being saved.
    connect(m_store, &ProfileViewModel::hasUnsavedChangesChanged, this, [this](bool unsaved) {
        // Turning to false, as a stored save may do, leaves the outcome alone, so the confirmation
        // is not wiped.
        if (unsaved)
            setSaveOutcome(m_saveFailure, {});
    });
    connect(m_store, &ProfileViewModel::sequenceLoadErrorChanged, this, [this](const QString &error) {
        if (error.isEmpty())
            setSaveOutcome({}, m_saveConfirmation);
    });
}

void OutreachCampaignViewModel::appear()
{
    checkProfileQuestionsCompleted();
    refreshCampaignData();
}

void OutreachCampaignViewModel::disappear()
{
    ++m_appearance;
}

// With nobody signed in, the questions count as not completed. The signal goes out on a real
// change only.
void OutreachCampaignViewModel::checkProfileQuestionsCompleted()
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    bool completed = false;
    if (user) {
        completed = Defaults::standard().flag(ProfileQuestionsViewModel::completedKey(user->id));
        printConsoleLine(QStringLiteral("🔍 [OutreachCampaign] ProfileQuestions completed: ") + (completed ? QStringLiteral("true") : QStringLiteral("false")));
    }
    if (m_hasCompletedProfileQuestions == completed)
        return;
    m_hasCompletedProfileQuestions = completed;
    Q_EMIT hasCompletedProfileQuestionsChanged(completed);
}

QCoro::Task<> OutreachCampaignViewModel::refreshCampaignData()
{
    QPointer<OutreachCampaignViewModel> self(this);
    // Say this reload takes number 1 and the screen is then hidden, which makes the counter 2:
    // when the load ends, 1 no longer matches and no baseline is captured. A newer reload
    // overtakes an older one in the same way.
    const int appearance = ++m_appearance;
    printConsoleLine(QStringLiteral("🔄 [OutreachCampaign] Force refreshing data from Supabase..."));
    co_await m_store->loadProfile(true);
    if (!self || appearance != m_appearance)
        co_return;
    m_store->captureInitialSequenceItems();
}

QCoro::Task<> OutreachCampaignViewModel::saveCampaignSequence()
{
    if (m_store->isProcessingCampaignSequence())
        co_return;
    QPointer<OutreachCampaignViewModel> self(this);
    setSaveOutcome({}, {});
    // Set before the wait, so that a second call meanwhile returns at the check above. A failed
    // save clears it again; after a good one it is still set when regenerateMessagesIfNeeded is
    // called.
    m_store->setIsProcessingCampaignSequence(true);
    const bool saved = co_await m_store->saveProfile();
    if (!self)
        co_return;
    if (!saved) {
        setSaveOutcome(m_store->errorMessage(), {});
        m_store->setIsProcessingCampaignSequence(false);
        co_return;
    }
    setSaveOutcome({}, QStringLiteral("Campaign saved."));
    m_store->regenerateMessagesIfNeeded();
}

void OutreachCampaignViewModel::setSaveOutcome(const QString &failure, const QString &confirmation)
{
    if (m_saveFailure == failure && m_saveConfirmation == confirmation)
        return;
    m_saveFailure = failure;
    m_saveConfirmation = confirmation;
    Q_EMIT saveOutcomeChanged();
}
