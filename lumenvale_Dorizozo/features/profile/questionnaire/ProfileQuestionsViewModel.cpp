/*
 * Keeps a working copy of the founder's profile, fills it from several sources and writes the
 * questionnaire's answers back. The fields listed in m_typedFields tie it together: they are what
 * gets held for later, and they win over anything a load brings. Construction brings back held
 * answers and then starts the load, while each edit passes through setAnswer, which marks, stores
 * and holds it. Completion runs in a fixed order: templates, save, release of the held answers,
 * done flag, refresh, callbacks. Both coroutines check after a wait that the object still exists
 * before they touch its members.
 */
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"

#include "models/CompanyAnswerColumns.h"
#include "models/DateText.h"
#include "models/TypedNumber.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/UserActionTracker.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "services/session/HeldTyping.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>

namespace {

// Answers that want a multi-line input, looked up by isTextAreaQuestion. Of the six questions,
// businessDetails, productDescription, achievements and billboard are found here, while
// fundingType and fundingAmount are not. The list may name fields that no question asks for, such
// as pastFunding, without effect on the form.
const QList<ProfileQuestionsViewModel::AnswerField> &longTextFields()
{
    static const QList<ProfileQuestionsViewModel::AnswerField> fields{
        &OnboardingProfile::companyDescription, &OnboardingProfile::businessDetails, &OnboardingProfile::productDescription,
        &OnboardingProfile::achievements,       &OnboardingProfile::pastFunding,     &OnboardingProfile::billboard,
    };
    return fields;
}

// Gives the text only if the whole body is valid UTF-8, so the console never shows a body with
// replacement characters in it.
std::optional<QString> questionnaireBodyText(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(body);
    // The decoder records errors while it converts, and the assignment to a QString above is what
    // runs the conversion, so the error state can be read only after it.
    return decoder.hasError() ? std::nullopt : std::optional<QString>(std::move(text));
}

// The line that says what kind of decoding failure it was.
QString decodingFailureLine(const DecodeError &error)
{
    switch (error.kind) {
    case DecodeError::Kind::TypeMismatch:
        return QStringLiteral("Type mismatch: expected %1 for key path: %2").arg(error.detail, error.key);
    case DecodeError::Kind::ValueNotFound:
        return QStringLiteral("Value missing: expected %1 for key path: %2").arg(error.detail, error.key);
    case DecodeError::Kind::KeyNotFound:
        return QStringLiteral("Missing key: ") + error.key;
    // Leaves the switch for the return below, which also gives the function a result on every
    // path.
    case DecodeError::Kind::DataCorrupted:
        break;
    }
    return QStringLiteral("Data corrupted: ") + error.detail;
}

} // namespace

const QList<ProfileQuestionsViewModel::Question> &ProfileQuestionsViewModel::questions()
{
    // The order here is the order of the steps, and the list must hold exactly totalSteps entries,
    // because the step is clamped with that constant and then used as an index. The last string of
    // each entry is also the key under which a typed answer is held: after a rename,
    // takeHeldAnswers would pass over answers held under the old key.
    static const QList<Question> list{
        {QStringLiteral("Please tell us in detail about your business"), QStringLiteral("Provide a detailed description of your business operations."),
         &OnboardingProfile::businessDetails, QStringLiteral("businessDetails")},
        {QStringLiteral("What's your product or service?"), QStringLiteral("Describe your main product or service offering."),
         &OnboardingProfile::productDescription, QStringLiteral("productDescription")},
        {QStringLiteral("What are your achievements?"), QStringLiteral("Please list 3-4 bullets with your company's biggest achievements"),
         &OnboardingProfile::achievements, QStringLiteral("achievements")},
        {QStringLiteral("What type of funding are you seeking?"), QStringLiteral("Are you looking for seed funding, series A, etc.?"),
         &OnboardingProfile::fundingType, QStringLiteral("fundingType")},
        {QStringLiteral("How much are you raising?"), QStringLiteral("Please enter the amount in numbers (e.g. 5000000 for 5 million)"),
         &OnboardingProfile::fundingAmount, QStringLiteral("fundingAmount")},
        {QStringLiteral("Your billboard message"), QStringLiteral("If you had a Times Square billboard, what would it say about your company?"),
         &OnboardingProfile::billboard, QStringLiteral("billboard")},
    };
    return list;
}

QString ProfileQuestionsViewModel::completedKey(const QString &userId)
{
    // Lowercasing makes one key of an id whichever way its letters are written: "AB12" and "ab12"
    // both end in "_ab12".
    return QStringLiteral("ProfileQuestionsCompleted_") + userId.toLower();
}

ProfileQuestionsViewModel::ProfileQuestionsViewModel(std::function<void()> onCompletion, OpenAIService::Factory aiServiceFactory,
                                                     QObject *parent)
    : QObject(parent)
    , m_onCompletion(std::move(onCompletion))
    , m_generator(std::move(aiServiceFactory))
    , m_typing(new HeldTyping(
          typingPlace(), [this](const QJsonValue &typed) { takeHeldAnswers(typed.toObject()); }, [this] { clearTypedAnswers(); }, this))
{
    // Answers typed before this form (a sheet closed, a quit that kept them for the account) show
    // again, over what the load brings.
    m_typing->bringBack();
    // Comes after bringBack, since the load spares the fields that takeHeldAnswers has marked as
    // typed. The task is not awaited: it runs up to its first wait inside this call and ends
    // later, reporting through profileChanged.
    loadUserProfile();
}

void ProfileQuestionsViewModel::setCurrentStep(int step)
{
    // The range is -1 for the introduction up to 5 for the last question, so a request for 9 lands
    // on 5 and one for -4 on -1. The comparison uses the bounded value, so asking for 9 while on 5
    // sends no signal.
    const int bounded = std::clamp(step, -1, totalSteps - 1);
    if (m_currentStep == bounded)
        return;
    m_currentStep = bounded;
    Q_EMIT currentStepChanged(bounded);
}

const ProfileQuestionsViewModel::Question &ProfileQuestionsViewModel::currentQuestion() const
{
    // On the introduction the step is -1, which becomes 0 here, so callers get the first question
    // instead of an index out of range. The reference stays valid because the list is static.
    return questions().at(std::clamp(m_currentStep, 0, totalSteps - 1));
}

bool ProfileQuestionsViewModel::isTextAreaQuestion() const
{
    return longTextFields().contains(currentQuestion().field);
}

QString ProfileQuestionsViewModel::answer(AnswerField field) const
{
    return m_profile.*field;
}

void ProfileQuestionsViewModel::setAnswer(AnswerField field, const QString &text)
{
    // A field counts as typed even when the text equals what is there, so a load that ends later
    // will not replace it. The signal is sent only on a real change, which keeps a listener that
    // writes the shown text back from looping.
    if (!m_typedFields.contains(field))
        m_typedFields.append(field);
    if (m_profile.*field != text) {
        m_profile.*field = text;
        Q_EMIT profileChanged();
    }
    holdTypedAnswers();
    setValidationMessage({});
}

const UnsavedWork::Place &ProfileQuestionsViewModel::typingPlace()
{
    static const UnsavedWork::Place place{QStringLiteral("profile/questions/answers"), QStringLiteral("your answers to the profile questions")};
    return place;
}

// Builds the held object from scratch on each edit, so an answer that has been emptied drops out
// of it. The trim only decides whether an answer is blank: "  " is left out, while " Hello " is
// held with its spaces.
void ProfileQuestionsViewModel::holdTypedAnswers()
{
    QJsonObject typed;
    for (const Question &question : questions()) {
        if (m_typedFields.contains(question.field) && !(m_profile.*question.field).trimmed().isEmpty())
            typed.insert(question.fieldName, m_profile.*question.field);
    }
    m_typing->hold(typed);
}

// The counterpart of holdTypedAnswers. A question without a key keeps its present text, and each
// one taken is marked as typed so that the running load leaves it alone.
void ProfileQuestionsViewModel::takeHeldAnswers(const QJsonObject &held)
{
    for (const Question &question : questions()) {
        if (!held.contains(question.fieldName))
            continue;
        m_profile.*question.field = held.value(question.fieldName).toString();
        if (!m_typedFields.contains(question.field))
            m_typedFields.append(question.field);
    }
    Q_EMIT profileChanged();
}

// Empties just the typed fields; text that came only from the load stays.
void ProfileQuestionsViewModel::clearTypedAnswers()
{
    for (AnswerField field : std::as_const(m_typedFields))
        (m_profile.*field).clear();
    m_typedFields.clear();
    Q_EMIT profileChanged();
}

bool ProfileQuestionsViewModel::currentAnswerIsFilled() const
{
    return !(m_profile.*currentQuestion().field).trimmed().isEmpty();
}

// The checks run before the test for the last step, so on that step a blank answer still brings up
// the validation line although there is nowhere to move on to.
void ProfileQuestionsViewModel::nextStep()
{
    if (!currentAnswerIsFilled()) {
        setValidationMessage(QStringLiteral("This field is required"));
        return;
    }
    if (currentQuestion().field == &OnboardingProfile::fundingAmount) {
        const TypedNumber amount = TypedNumber::amount(m_profile.fundingAmount);
        if (!amount.value) {
            setValidationMessage(amount.refusal);
            return;
        }
        // Goes through setAnswer so that the stored form is also held and shown, not just kept in
        // the working copy.
        setAnswer(&OnboardingProfile::fundingAmount, TypedNumber::amountText(*amount.value));
    }
    if (m_currentStep >= totalSteps - 1)
        return;
    setCurrentStep(m_currentStep + 1);
    setValidationMessage({});
    // Read after the move, so the event describes the question just opened. Going from step 0 to
    // step 1 reports step 2, counted from one, with the title and field of the product question.
    const Question &shown = currentQuestion();
    UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Onboarding,
                                            UserActionTracker::rawValue(UserActionTracker::OnboardingAction::NextButtonClicked),
                                            m_currentStep + 1, viewName,
                                            {{QStringLiteral("current_question"), shown.title}, {QStringLiteral("field"), shown.fieldName}});
}

void ProfileQuestionsViewModel::previousStep()
{
    // Stops at the first question: from step 0 there is no way back to the introduction here.
    if (m_currentStep < 1)
        return;
    setCurrentStep(m_currentStep - 1);
    setValidationMessage({});
}

QCoro::Task<> ProfileQuestionsViewModel::loadUserProfile()
{
    // The form can be closed while the request runs. This pointer becomes null when the object is
    // destroyed, and it must be checked after each wait before a member is used.
    QPointer<ProfileQuestionsViewModel> self(this);
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("No authenticated user found"));
        co_return;
    }
    const QString userId = user->id.toLower();
    printConsoleLine(QStringLiteral("Fetching profile for user: ") + userId);
    const BackendResult<QueryResponse> response = co_await SessionServices::currentSession()
                                                      .supabase()
                                                      ->from(QStringLiteral("onboarding_profiles"))
                                                      .select()
                                                      .eq(QStringLiteral("user_id"), userId)
                                                      .single()
                                                      .execute();
    if (!self)
        co_return;
    // A failed request leaves the working copy as it was, with any answers brought back or typed
    // so far, so the form can still be filled in.
    if (!response) {
        printConsoleLine(QStringLiteral("Error fetching user profile: ") + response.error().description());
        printConsoleLine(QStringLiteral("Could not fetch profile, defaults should already be loaded. Error: ") + response.error().description());
        co_return;
    }
    const std::optional<QString> text = questionnaireBodyText(response->body);
    printConsoleLine(QStringLiteral("Got response from Supabase: %1 bytes").arg(response->body.size()));
    if (text)
        printConsoleLine(QStringLiteral("Raw JSON data: ") + *text);
    const Decoded<OnboardingProfile> decoded = OnboardingProfile::fromJson(response->object());
    if (!decoded) {
        printConsoleLine(QStringLiteral("Error decoding profile: ") + decoded.error().description());
        printConsoleLine(decodingFailureLine(decoded.error()));
        if (text)
            printConsoleLine(QStringLiteral("Raw data: ") + *text);
        co_return;
    }
    printConsoleLine(QStringLiteral("Successfully decoded profile with id: ") + decoded->id.toString(QUuid::WithoutBraces).toUpper());
    OnboardingProfile loaded = decoded.value();
    // Three layers in rising order of priority: the stored row, the edits the profile document
    // holds unsaved, then the answers typed in this form. With "A" in the row, "B" unsaved in the
    // document and "C" typed here, "C" shows. The typed fields are read now, after the wait, so
    // answers typed while the request ran count too.
    takeUnsavedAnswers(loaded);
    for (AnswerField field : std::as_const(m_typedFields))
        loaded.*field = m_profile.*field;
    m_profile = loaded;
    Q_EMIT profileChanged();
    printConsoleLine(QStringLiteral("User profile assigned successfully"));
}

QCoro::Task<> ProfileQuestionsViewModel::completeOnboarding(std::function<void()> dismiss)
{
    QPointer<ProfileQuestionsViewModel> self(this);
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    if (!user) {
        fail(FailureWords::notSignedIn());
        co_return;
    }
    const QString userId = user->id.toLower();
    // The write needs the id as a QUuid; one that does not parse ends with the same message as
    // having no user.
    const std::optional<QUuid> id = UuidText::parse(userId);
    if (!id) {
        fail(FailureWords::notSignedIn());
        co_return;
    }
    // What is typed elsewhere from now on, while the templates are written, stays.
    const ProfileDocument::FormWriteStart typedWhenBegun = SessionServices::currentProfileDocument().formWriteStart();
    // The amount is stored only as the number it reads as.
    const TypedNumber amount = TypedNumber::amount(m_profile.fundingAmount);
    if (amount.isRefused()) {
        fail(amount.refusal);
        co_return;
    }
    if (amount.value)
        m_profile.fundingAmount = TypedNumber::amountText(*amount.value);
    // Set only once the checks have passed, so a refused amount never brings up the waiting state.
    // From here on, a failure clears it through fail, and success clears it just before the
    // callbacks.
    setIsGeneratingTemplates(true);
    printConsoleLine(QStringLiteral("🤖 Generating personalized templates using LLM..."));
    const MessageTemplateGenerator::Templates templates = co_await m_generator.generateTemplatesWithLLM(m_profile);
    if (!self)
        co_return;
    printConsoleLine(QStringLiteral("\n=== Saving Profile with Templates ==="));
    printConsoleLine(QStringLiteral("User ID: ") + userId);
    printConsoleLine(QStringLiteral("Connection Request Template: ") + templates.connectionRequest);
    printConsoleLine(QStringLiteral("Cold Outreach Template: ") + templates.coldOutreach);
    // The document writes the answers and the templates with the first two steps (the row made
    // when there is none), and keeps what is typed elsewhere meanwhile.
    const QJsonObject row = completionRow(templates);
    // The row is built after the wait for the templates, so it takes the answers as they stand at
    // that moment.
    QPointer<BackendClient> client = SessionServices::currentSession().supabase();
    const BackendResult<bool> saved = co_await SessionServices::currentProfileDocument().writeForm(client, *id, row, typedWhenBegun, true);
    if (!self)
        co_return;
    // Nothing has been released at this point, so the typed answers stay marked and held for
    // another attempt.
    if (!saved) {
        fail(FailureWords::say({.failed = QStringLiteral("Your profile was not saved")}, Failure::fromBackend(saved.error())));
        co_return;
    }
    m_profile.linkedinConnectionRequestTemplate = templates.connectionRequest;
    m_profile.linkedinColdOutreachTemplate = templates.coldOutreach;
    // The answers are now in the saved row, so they no longer need to outrank a load or be held.
    // Doing this before the save would lose them if it failed.
    m_typedFields.clear();
    m_typing->release();
    printConsoleLine(QStringLiteral("Onboarding profile created/updated successfully"));
    // Set as soon as the save has succeeded and before the next waits, so the questionnaire counts
    // as done even if the form is closed during the refresh.
    Defaults::standard().setFlag(completedKey(userId), true);
    printConsoleLine(QStringLiteral("✅ Marked profile questions as completed in UserDefaults"));
    co_await SessionServices::currentSession().refreshProfile();
    if (!self)
        co_return;
    printConsoleLine(QStringLiteral("Profile refreshed in AuthService"));
    co_await UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Onboarding,
                                                     UserActionTracker::rawValue(UserActionTracker::OnboardingAction::OnboardingCompleted),
                                                     std::nullopt, viewName, completionMetadata());
    if (!self)
        co_return;
    // The callbacks come last, because either may close the form, and nothing after them uses a
    // member. dismiss is a parameter and lives in the coroutine's own frame, so it can still be
    // called if the completion has destroyed this object.
    setIsGeneratingTemplates(false);
    if (m_onCompletion)
        m_onCompletion();
    if (dismiss)
        dismiss();
}

// The company name and industry are not asked for here: they come from the loaded row, or stay as
// emptyProfile set them when no row was loaded.
QVariantMap ProfileQuestionsViewModel::completionMetadata() const
{
    QVariantMap metadata;
    metadata.insert(QStringLiteral("company_name"), m_profile.companyName);
    metadata.insert(QStringLiteral("industry"), m_profile.industry);
    metadata.insert(QStringLiteral("funding_type"), m_profile.fundingType);
    return metadata;
}

QJsonObject ProfileQuestionsViewModel::completionRow(const MessageTemplateGenerator::Templates &templates) const
{
    QJsonObject row{
        {QStringLiteral("linkedin_connection_request_template"), templates.connectionRequest},
        {QStringLiteral("linkedin_cold_outreach_template"), templates.coldOutreach},
        {QStringLiteral("updated_at"), DateText::format(Clock::now())},
    };
    // Pairs each question's field with its database column, whose name differs from the question's
    // fieldName. A new question needs an entry here as well, or its answer would not be part of
    // the saved row. All the listed answers are written, typed or not.
    static const QList<std::pair<QString, AnswerField>> answerColumns{
        {QStringLiteral("business_details"), &OnboardingProfile::businessDetails},
        {QStringLiteral("product_description"), &OnboardingProfile::productDescription},
        {QStringLiteral("achievements"), &OnboardingProfile::achievements},
        {QStringLiteral("funding_type"), &OnboardingProfile::fundingType},
        {QStringLiteral("funding_amount"), &OnboardingProfile::fundingAmount},
        {QStringLiteral("billboard"), &OnboardingProfile::billboard},
    };
    for (const auto &[column, field] : answerColumns)
        row.insert(column, m_profile.*field);
    return row;
}

void ProfileQuestionsViewModel::fail(const QString &description)
{
    setIsGeneratingTemplates(false);
    // The message is stored before showErrorChanged is sent, so a listener that reads errorMessage
    // at that signal gets the new text.
    if (m_errorMessage != description) {
        m_errorMessage = description;
        Q_EMIT errorMessageChanged(description);
    }
    if (!m_showError) {
        m_showError = true;
        Q_EMIT showErrorChanged(true);
    }
    printConsoleLine(QStringLiteral("Error during onboarding completion: ") + description);
}

void ProfileQuestionsViewModel::setValidationMessage(const QString &message)
{
    if (m_validationMessage == message)
        return;
    m_validationMessage = message;
    // This signal serves both the flag and the text, so going from one message to another sends
    // true again to have the line redrawn.
    Q_EMIT showValidationErrorChanged(showValidationError());
}

void ProfileQuestionsViewModel::takeUnsavedAnswers(OnboardingProfile &loaded) const
{
    const ProfileDocument &document = SessionServices::currentProfileDocument();
    for (const CompanyAnswerColumn<OnboardingProfile> &column : companyAnswerColumns<OnboardingProfile>()) {
        // No value means the document has no unsaved edit for that column. An edit to an empty
        // text is still a value and replaces what the row holds.
        if (const std::optional<QString> edited = document.unsavedText(QString::fromLatin1(column.key)))
            loaded.*column.member = *edited;
    }
}

void ProfileQuestionsViewModel::setIsGeneratingTemplates(bool generating)
{
    // Lets fail call this before any generation has begun without sending a signal.
    if (m_isGeneratingTemplates == generating)
        return;
    m_isGeneratingTemplates = generating;
    Q_EMIT isGeneratingTemplatesChanged(generating);
}
