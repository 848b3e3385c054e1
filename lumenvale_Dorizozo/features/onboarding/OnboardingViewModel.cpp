/*
 * Walks a form through welcome, questions and terms by means of three completion flags; the
 * current step, the progress value and the look of the buttons are all worked out from them, and
 * Next and Back move them. The answers sit in one profile: each setter writes its field, passes
 * the filled answers to the held typing and emits changed(), on which a view reads the state anew.
 * The held typing calls back into the model to restore or clear those answers. Leaving the
 * questions needs a passed validation, and leaving the terms needs both acceptances and starts the
 * completion flow.
 */
#include "features/onboarding/OnboardingViewModel.h"

#include "models/IndustryTable.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/UserActionTracker.h"
#include "services/session/HeldTyping.h"

#include <QJsonObject>

#include <algorithm>

namespace {

// Whitespace alone counts as blank, so "  " fails validation just as "" does.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString onboardingViewModelBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An answer the founder types, with its name in the held typing.
struct TypedField
{
    // Both the key for holding an answer and the one for finding it again: after a rename, an
    // answer held under the old key is not restored.
    QString key;
    QString OnboardingProfile::*member;
};

// Holding, restoring and clearing all loop over this one table, so a new typed answer needs a row
// here to survive the form. validateForm() has a list of its own and must be extended separately.
const QList<TypedField> &typedFields()
{
    static const QList<TypedField> fields{
        {QStringLiteral("first_name"), &OnboardingProfile::firstName},
        {QStringLiteral("last_name"), &OnboardingProfile::lastName},
        {QStringLiteral("company_name"), &OnboardingProfile::companyName},
        {QStringLiteral("company_location"), &OnboardingProfile::companyLocation},
        {QStringLiteral("company_description"), &OnboardingProfile::companyDescription},
        {QStringLiteral("industry"), &OnboardingProfile::industry},
    };
    return fields;
}

} // namespace

QList<HierarchicalFilter> OnboardingViewModel::defaultIndustryTree()
{
    QStringList groups = IndustryTable::industryHierarchy().keys();
    std::sort(groups.begin(), groups.end());
    QList<HierarchicalFilter> tree;
    // std::as_const keeps the range loop from detaching the list, which would copy it if it were
    // shared.
    for (const QString &group : std::as_const(groups)) {
        QList<HierarchicalFilter> leaves;
        for (const QString &industry : IndustryTable::industries(group))
            leaves.append(HierarchicalFilter(industry, false));
        tree.append(HierarchicalFilter(group, false, leaves));
    }
    return tree;
}

// m_typing is declared last in the class, so the profile and the industry tree already exist when
// its callbacks can first run. bringBack() waits for the body, where m_typing itself is set. A
// changed() emitted during construction reaches no listener, so a view has to read the state once
// by itself.
OnboardingViewModel::OnboardingViewModel(QObject *parent)
    : QObject(parent)
    , m_profile(OnboardingProfile::emptyProfile())
    , m_industryFilters(defaultIndustryTree())
    , m_typing(new HeldTyping(
          typingPlace(), [this](const QJsonValue &typed) { takeHeldAnswers(typed.toObject()); }, [this] { clearTypedAnswers(); }, this))
{
    // Answers typed before this form (a sheet closed, a quit that kept them for the account) show again.
    m_typing->bringBack();
}

void OnboardingViewModel::setShowValidationErrors(bool show)
{
    m_showValidationErrors = show;
    Q_EMIT changed();
}

void OnboardingViewModel::setPitchDeckUploadState(const PitchDeckUploadState &state)
{
    // The uploader's line is about the latest action: an earlier refused file is no longer news.
    m_deckRefusal.clear();
    m_pitchDeckUploadState = state;
    Q_EMIT changed();
}

void OnboardingViewModel::setIndustryFilters(const QList<HierarchicalFilter> &filters)
{
    m_industryFilters = filters;
    Q_EMIT changed();
}

// The member pointer lets the six setters share one path. The text is stored as typed, without
// trimming, and held before changed() goes out, so listeners find the held copy up to date. The
// signal also fires when the text is the same, so a listener that calls a setter unconditionally
// would recurse.
void OnboardingViewModel::setProfileField(QString OnboardingProfile::*field, const QString &text)
{
    m_profile.*field = text;
    holdTypedAnswers();
    Q_EMIT changed();
}

const UnsavedWork::Place &OnboardingViewModel::typingPlace()
{
    static const UnsavedWork::Place place{QStringLiteral("onboarding/answers"), QStringLiteral("your onboarding answers")};
    return place;
}

// Builds the whole object anew each time, so emptying a field also drops its key. Blank answers
// are left out but the others keep their spaces: with only the first name "Ana " typed, the object
// is {"first_name": "Ana "}.
void OnboardingViewModel::holdTypedAnswers()
{
    QJsonObject typed;
    for (const TypedField &field : typedFields()) {
        if (!(m_profile.*field.member).trimmed().isEmpty())
            typed.insert(field.key, m_profile.*field.member);
    }
    m_typing->hold(typed);
}

// A field whose key is absent keeps its present value, and a value that is not a string becomes
// empty text. The members are written directly, not through setProfileField(), so that restoring
// does not hold the same answers again.
void OnboardingViewModel::takeHeldAnswers(const QJsonObject &held)
{
    for (const TypedField &field : typedFields()) {
        if (held.contains(field.key))
            m_profile.*field.member = held.value(field.key).toString();
    }
    Q_EMIT changed();
}

// Empties only the fields of the table; the deck, the acceptances and the step flags stay as they
// are.
void OnboardingViewModel::clearTypedAnswers()
{
    for (const TypedField &field : typedFields())
        (m_profile.*field.member).clear();
    Q_EMIT changed();
}

void OnboardingViewModel::setFirstName(const QString &text) { setProfileField(&OnboardingProfile::firstName, text); }
void OnboardingViewModel::setLastName(const QString &text) { setProfileField(&OnboardingProfile::lastName, text); }
void OnboardingViewModel::setCompanyName(const QString &text) { setProfileField(&OnboardingProfile::companyName, text); }
void OnboardingViewModel::setCompanyLocation(const QString &text) { setProfileField(&OnboardingProfile::companyLocation, text); }
void OnboardingViewModel::setCompanyDescription(const QString &text) { setProfileField(&OnboardingProfile::companyDescription, text); }
void OnboardingViewModel::setIndustry(const QString &text) { setProfileField(&OnboardingProfile::industry, text); }

// The first flag not yet set, in step order, decides. With welcome and questions done and terms
// not, this gives Terms while progressValue() gives 2.
OnboardingViewModel::Step OnboardingViewModel::step() const
{
    if (!m_welcomeScreenCompleted)
        return Step::Welcome;
    if (!m_questionsCompleted)
        return Step::Questions;
    if (!m_privacyTermsCompleted)
        return Step::Terms;
    return Step::Completed;
}

int OnboardingViewModel::progressValue() const
{
    if (m_privacyTermsCompleted)
        return 3;
    if (m_questionsCompleted)
        return 2;
    return m_welcomeScreenCompleted ? 1 : 0;
}

bool OnboardingViewModel::isBackVisible() const
{
    return m_welcomeScreenCompleted || m_questionsCompleted || m_privacyTermsCompleted;
}

bool OnboardingViewModel::isNextVisible() const
{
    return !m_privacyTermsCompleted;
}

// Before the terms step the button stays enabled even with answers missing, because pressing it is
// what makes next() reveal the errors.
bool OnboardingViewModel::isNextEnabled() const
{
    return !m_questionsCompleted || (m_termsAccepted && m_privacyAccepted);
}

QString OnboardingViewModel::nextTitle() const
{
    return m_questionsCompleted ? QStringLiteral("Complete") : QStringLiteral("Next");
}

bool OnboardingViewModel::isCloseVisible() const
{
    // After Complete, and on the terms step again when the completion failed.
    return m_questionsCompleted && (m_privacyTermsCompleted || !m_completionError.isEmpty());
}

void OnboardingViewModel::track(const QString &actionName, std::optional<int> step, const QVariantMap &metadata) const
{
    UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Onboarding, actionName, step, viewName, metadata);
}

void OnboardingViewModel::appeared()
{
    track(QStringLiteral("first_button_clicked"), 0, {{QStringLiteral("onboarding_started"), true}, {QStringLiteral("view"), viewName}});
}

// Each branch returns, so one press moves forward by one step at most.
void OnboardingViewModel::next()
{
    if (!m_welcomeScreenCompleted) {
        track(QStringLiteral("next_button_clicked"), 1, {{QStringLiteral("step_completed"), QStringLiteral("welcome_screen")}, {QStringLiteral("direction"), QStringLiteral("forward")}});
        m_welcomeScreenCompleted = true;
        Q_EMIT changed();
        return;
    }
    if (!m_questionsCompleted) {
        // Set before validating, so that the missing answers are marked when the check fails.
        // back() and disappeared() leave it on, so the marks remain active on a later visit to the
        // questions.
        setShowValidationErrors(true);
        if (!validateForm()) {
            track(QStringLiteral("next_button_clicked"), 2, {{QStringLiteral("validation_failed"), true}, {QStringLiteral("step"), QStringLiteral("questions")}});
            Q_EMIT validationFailed();
            return;
        }
        track(QStringLiteral("form_completed"), 2,
              {{QStringLiteral("company_name"), m_profile.companyName}, {QStringLiteral("industry"), m_profile.industry},
               {QStringLiteral("location"), m_profile.companyLocation}, {QStringLiteral("has_pitch_deck"), hasChosenDeck()}});
        m_questionsCompleted = true;
        Q_EMIT changed();
        return;
    }
    // Checks the acceptances again rather than relying on the disabled button, and ignores a press
    // while a completion is running, so two never overlap from here.
    if (m_privacyTermsCompleted || m_isCompleting || !m_termsAccepted || !m_privacyAccepted)
        return;
    track(QStringLiteral("terms_accepted"), 3, {{QStringLiteral("terms_accepted"), m_termsAccepted}, {QStringLiteral("privacy_accepted"), m_privacyAccepted}});
    m_privacyTermsCompleted = true;
    Q_EMIT changed();
    // Not awaited: the outcome arrives later through completed() or completionError, and
    // completionFinished() follows in either case. The terms flag is set beforehand, so Next is
    // already hidden while the flow runs.
    runCompletionFlow();
}

void OnboardingViewModel::back()
{
    if (m_questionsCompleted)
        track(QStringLiteral("next_button_clicked"), 1, {{QStringLiteral("direction"), QStringLiteral("back")}, {QStringLiteral("from_step"), QStringLiteral("questions")}, {QStringLiteral("to_step"), QStringLiteral("welcome")}});
    else if (m_welcomeScreenCompleted)
        track(QStringLiteral("next_button_clicked"), 0, {{QStringLiteral("direction"), QStringLiteral("back")}, {QStringLiteral("from_step"), QStringLiteral("welcome")}, {QStringLiteral("to_step"), QStringLiteral("initial")}});
    // Clears only the furthest flag set, which goes back one step: true, true, false becomes true,
    // false, false, and Terms turns into Questions. On the welcome step nothing is cleared, yet
    // changed() is still emitted.
    if (m_privacyTermsCompleted)
        m_privacyTermsCompleted = false;
    else if (m_questionsCompleted)
        m_questionsCompleted = false;
    else if (m_welcomeScreenCompleted)
        m_welcomeScreenCompleted = false;
    Q_EMIT changed();
}

// Only the step flags are reset. Answers, deck and acceptances remain, so a reopened form starts
// at the welcome step with its content intact.
void OnboardingViewModel::disappeared()
{
    m_welcomeScreenCompleted = false;
    m_questionsCompleted = false;
    m_privacyTermsCompleted = false;
    Q_EMIT changed();
}

void OnboardingViewModel::toggleTermsAccepted()
{
    m_termsAccepted = !m_termsAccepted;
    Q_EMIT changed();
    // Tracked after the flip, so the metadata carries the new value: from false it reports true
    // and "terms_accepted".
    track(QStringLiteral("data_protection_accepted"), 3,
          {{QStringLiteral("terms_accepted"), m_termsAccepted}, {QStringLiteral("action"), m_termsAccepted ? QStringLiteral("terms_accepted") : QStringLiteral("terms_rejected")}});
}

void OnboardingViewModel::togglePrivacyAccepted()
{
    m_privacyAccepted = !m_privacyAccepted;
    Q_EMIT changed();
    track(QStringLiteral("data_protection_accepted"), 3,
          {{QStringLiteral("privacy_accepted"), m_privacyAccepted}, {QStringLiteral("action"), m_privacyAccepted ? QStringLiteral("privacy_accepted") : QStringLiteral("privacy_rejected")}});
}

// Only records the choice. setIndustry() has to run first, or the earlier industry text is
// reported.
void OnboardingViewModel::industriesApplied()
{
    track(QStringLiteral("next_button_clicked"), 2, {{QStringLiteral("action"), QStringLiteral("industry_selected")}, {QStringLiteral("selected_industry"), m_profile.industry}});
}

// Changes no state. It needs all six answers filled and a deck that is Selected or Success: with
// every answer given but the deck in Failure, fieldsValid is true, deckValid false and the result
// false.
bool OnboardingViewModel::validateForm() const
{
    printConsoleLine(QStringLiteral("\n=== FORM VALIDATION STARTED ==="));
    printConsoleLine(QStringLiteral("Current pitch deck state: ") + m_pitchDeckUploadState.describe());
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("firstName"), m_profile.firstName},         {QStringLiteral("lastName"), m_profile.lastName},
        {QStringLiteral("companyName"), m_profile.companyName},     {QStringLiteral("industry"), m_profile.industry},
        {QStringLiteral("companyLocation"), m_profile.companyLocation}, {QStringLiteral("companyDescription"), m_profile.companyDescription},
    };
    printConsoleLine(QStringLiteral("Form fields validation:"));
    bool fieldsValid = true;
    for (const auto &[name, value] : fields) {
        // The arg() call with several strings replaces all markers in one pass, so an answer
        // containing "%3" is printed as typed instead of being substituted.
        printConsoleLine(QStringLiteral("- %1: '%2' - valid: %3").arg(name, value, onboardingViewModelBoolText(!isBlank(value))));
        // No early exit on a blank answer, so the console lists every field.
        fieldsValid = fieldsValid && !isBlank(value);
    }
    printConsoleLine(QStringLiteral("Overall form valid: ") + onboardingViewModelBoolText(fieldsValid));
    const bool deckValid = m_pitchDeckUploadState.is(PitchDeckUploadState::Kind::Selected) || m_pitchDeckUploadState.is(PitchDeckUploadState::Kind::Success);
    printConsoleLine(deckValid ? QStringLiteral("Pitch deck validation: %1 - valid").arg(m_pitchDeckUploadState.describe())
                               : QStringLiteral("Pitch deck validation: %1 - INVALID").arg(m_pitchDeckUploadState.describe()));
    const bool result = fieldsValid && deckValid;
    printConsoleLine(QStringLiteral("Overall validation result: ") + onboardingViewModelBoolText(result));
    printConsoleLine(QStringLiteral("=== FORM VALIDATION COMPLETED ===\n"));
    return result;
}

bool OnboardingViewModel::shouldShowError(const QString &value) const
{
    return m_showValidationErrors && isBlank(value);
}

// Selected and Success, the kinds validateForm() accepts, never raise this error.
bool OnboardingViewModel::shouldShowPitchDeckError() const
{
    return m_showValidationErrors
        && (m_pitchDeckUploadState.is(PitchDeckUploadState::Kind::Idle) || m_pitchDeckUploadState.is(PitchDeckUploadState::Kind::Failure));
}
