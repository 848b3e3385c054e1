// The completion of OnboardingViewModel: store the chosen deck once, save the founder's row, and
// only then the effects other screens wait for (the user defaults, the tour's reset, the two
// notifications) and the refreshed profile.
#include "features/onboarding/OnboardingViewModel.h"

#include "models/DateText.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/UserActionTracker.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/HeldTyping.h"
#include "services/session/SessionServices.h"
#include "services/tour/OnboardingTooltipManager.h"

#include <QJsonDocument>
#include <QPointer>

namespace {

const QString initialOnboardingCompletedKey = QStringLiteral("InitialOnboardingCompleted");

// The search model takes the industries from the signed-in user's own key.
QString pendingIndustryFiltersKey(const QString &userId)
{
    const std::optional<QUuid> id = UuidText::parse(userId);
    return QStringLiteral("PendingIndustryFilters_") + (id ? UuidText::upper(*id) : userId.toUpper());
}

} // namespace

QJsonObject OnboardingViewModel::completionRow(const QString &userId) const
{
    return {
        {QStringLiteral("user_id"), userId.toLower()},
        {QStringLiteral("first_name"), m_profile.firstName},
        {QStringLiteral("last_name"), m_profile.lastName},
        {QStringLiteral("company_name"), m_profile.companyName},
        {QStringLiteral("company_location"), m_profile.companyLocation},
        {QStringLiteral("company_description"), m_profile.companyDescription},
        {QStringLiteral("industry"), m_profile.industry},
        {QStringLiteral("current_active_filters"), m_profile.industry},
        {QStringLiteral("onboarding_completed"), true},
        {QStringLiteral("updated_at"), DateText::format(Clock::now())},
    };
}

void OnboardingViewModel::setCompletionError(const QString &message)
{
    m_completionError = message;
    Q_EMIT changed();
}

bool OnboardingViewModel::fail(const QString &description)
{
    printConsoleLine(QStringLiteral("\n=== Error During Onboarding ==="));
    printConsoleLine(QStringLiteral("Error: ") + description);
    printConsoleLine(QStringLiteral("Error description: ") + description);
    track(QStringLiteral("next_button_clicked"), 4,
          {{QStringLiteral("error_occurred"), true}, {QStringLiteral("error_type"), QStringLiteral("onboarding_completion_failed")},
           {QStringLiteral("error_message"), description}, {QStringLiteral("company_name"), m_profile.companyName},
           {QStringLiteral("industry"), m_profile.industry}});
    AnalyticsService::shared().logEvent(QStringLiteral("onboarding_error"), {{QStringLiteral("error"), description}});
    setCompletionError(description);
    return false;
}

QCoro::Task<bool> OnboardingViewModel::completeOnboarding()
{
    QPointer<OnboardingViewModel> self(this);
    setCompletionError({});
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    BackendClient *client = SessionServices::currentSession().supabase();
    if (!user || !client)
        co_return fail(FailureWords::notSignedIn(QStringLiteral("press Complete again")));
    const QString userId = user->id.toLower();
    const std::optional<QUuid> id = UuidText::parse(userId);
    if (!id)
        co_return fail(FailureWords::notSignedIn(QStringLiteral("press Complete again")));
    // What is typed elsewhere from now on, while the deck goes up and the row is written, stays.
    const ProfileDocument::FormWriteStart typedWhenBegun = SessionServices::currentProfileDocument().formWriteStart();

    printConsoleLine(QStringLiteral("Checking pitch deck upload state: ") + m_pitchDeckUploadState.describe());
    if (hasChosenDeck() && !m_pitchDeckUploadState.is(PitchDeckUploadState::Kind::Success)) {
        printConsoleLine(QStringLiteral("Pitch deck selected, starting upload..."));
        co_await uploadPitchDeck(m_chosenDeckPath, userId);
        if (!self)
            co_return false;
        printConsoleLine(QStringLiteral("Upload process completed, current state: ") + m_pitchDeckUploadState.describe());
        if (m_pitchDeckUploadState.is(PitchDeckUploadState::Kind::Failure))
            co_return fail(m_pitchDeckUploadState.value);
    } else if (!hasChosenDeck()) {
        printConsoleLine(QStringLiteral("No pitch deck selected for upload"));
    }

    const QJsonObject row = completionRow(userId);
    printConsoleLine(QStringLiteral("\n=== Saving Profile ==="));
    printConsoleLine(QStringLiteral("Profile to save:"));
    printConsoleLine(QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)));
    // The document writes the row (made when there is none) and keeps what is typed elsewhere
    // meanwhile.
    const QPointer<BackendClient> writer(client);
    const BackendResult<bool> saved = co_await SessionServices::currentProfileDocument().writeForm(writer, *id, row, typedWhenBegun, true);
    if (!self)
        co_return false;
    if (!saved)
        co_return fail(FailureWords::say({.failed = QStringLiteral("Your profile was not saved")}, Failure::fromBackend(saved.error())));
    m_typing->release();
    printConsoleLine(QStringLiteral("Onboarding profile created/updated successfully"));
    applyCompletionEffects(userId);
    co_return true;
}

void OnboardingViewModel::applyCompletionEffects(const QString &userId)
{
    Defaults &defaults = Defaults::standard();
    defaults.setFlag(initialOnboardingCompletedKey, true);
    printConsoleLine(QStringLiteral("[OnboardingViewModel] Saved '%1' to UserDefaults with key 'PendingIndustryFilters'").arg(m_profile.industry));
    defaults.setText(pendingIndustryFiltersKey(userId), m_profile.industry);
    OnboardingTooltipManager::shared().resetTooltipOnboarding();
    NotificationCenter::shared().post(QStringLiteral("InitialOnboardingCompleted"));
    const std::optional<QUuid> id = UuidText::parse(userId);
    AnalyticsService::shared().logEvent(QStringLiteral("onboarding_completed"),
                                        {{QStringLiteral("user_id"), id ? UuidText::upper(*id) : userId},
                                         {QStringLiteral("company_name"), m_profile.companyName},
                                         {QStringLiteral("industry"), m_profile.industry}});
}

QVariantMap OnboardingViewModel::completionMetadata() const
{
    return {{QStringLiteral("company_name"), m_profile.companyName}, {QStringLiteral("industry"), m_profile.industry},
            {QStringLiteral("location"), m_profile.companyLocation}, {QStringLiteral("has_pitch_deck"), hasChosenDeck()},
            {QStringLiteral("terms_accepted"), m_termsAccepted}, {QStringLiteral("privacy_accepted"), m_privacyAccepted}};
}

void OnboardingViewModel::logFormFields() const
{
    printConsoleLine(QStringLiteral("\n=== Starting Onboarding Completion ==="));
    printConsoleLine(QStringLiteral("Terms accepted: ") + (m_termsAccepted ? QStringLiteral("true") : QStringLiteral("false")));
    printConsoleLine(QStringLiteral("Privacy accepted: ") + (m_privacyAccepted ? QStringLiteral("true") : QStringLiteral("false")));
    printConsoleLine(QStringLiteral("Form data:"));
    printConsoleLine(QStringLiteral("- First Name: ") + m_profile.firstName);
    printConsoleLine(QStringLiteral("- Last Name: ") + m_profile.lastName);
    printConsoleLine(QStringLiteral("- Company Name: ") + m_profile.companyName);
    printConsoleLine(QStringLiteral("- Company Location: ") + m_profile.companyLocation);
    printConsoleLine(QStringLiteral("- Industry: ") + m_profile.industry);
    printConsoleLine(QStringLiteral("- Company Description: ") + m_profile.companyDescription);
}

QCoro::Task<> OnboardingViewModel::runCompletionFlow()
{
    QPointer<OnboardingViewModel> self(this);
    logFormFields();
    m_isCompleting = true;
    const bool saved = co_await completeOnboarding();
    if (!self)
        co_return;
    printConsoleLine(QStringLiteral("=== Onboarding Completion Finished ===\n"));
    if (!saved) {
        if (m_sheetClosed) {
            NotificationCenter::shared().post(completionFailedNotification,
                                              {{QStringLiteral("message"), QStringLiteral("Your onboarding could not be completed: %1. It is offered again "
                                                                                          "until it completes.").arg(m_completionError)}});
        }
        // Back to the terms step with the message; Complete tries again.
        m_isCompleting = false;
        m_privacyTermsCompleted = false;
        Q_EMIT changed();
        Q_EMIT completionFinished();
        co_return;
    }
    co_await UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Onboarding, QStringLiteral("onboarding_completed"), 4,
                                                     viewName, completionMetadata());
    if (!self)
        co_return;
    NotificationCenter::shared().post(QStringLiteral("OnboardingFiltersCompleted"), {{QStringLiteral("selectedIndustries"), m_profile.industry}});
    printConsoleLine(QStringLiteral("Posted OnboardingFiltersCompleted notification with industries: ") + m_profile.industry);
    co_await SessionServices::currentSession().refreshProfile();
    if (!self)
        co_return;
    m_isCompleting = false;
    Q_EMIT completed();
    Q_EMIT completionFinished();
}
