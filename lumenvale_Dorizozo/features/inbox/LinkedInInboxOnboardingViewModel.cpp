/*
 * Keeps the wizard's step, typed fields, sequence and login countdown, and carries them between
 * the profile document and the screen. openStoredSettings loads the document and fixes m_openedOn,
 * the copy that later edits are measured against; until that is set, nothing typed is held and
 * completeOnboarding refuses to save. The days and the context are also held in the session's
 * unsaved work as differences from m_openedOn, so they can be laid back when the wizard opens
 * again. takeDocumentsCopy moves m_openedOn forward when the document has changed elsewhere.
 * completeOnboarding hands the edits to the document, saves it, and only then sets the completed
 * flag on the profile row.
 */
#include "features/inbox/LinkedInInboxOnboardingViewModel.h"

#include "features/inbox/InboxAccount.h"
#include "features/inbox/InboxTypingPlaces.h"
#include "models/TypedNumber.h"
#include "platform/ConsoleOutput.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "services/automation/PythonBridgeService.h"
#include "services/failure/FailureWords.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

// Without a document passed in, the wizard works on the session's current one. The sequence starts
// as the two default steps and stays so until openStoredSettings shows the stored ones.
LinkedInInboxOnboardingViewModel::LinkedInInboxOnboardingViewModel(std::shared_ptr<InboxAccount> account, PythonBridgeService &bridge, QObject *parent,
                                                                   ProfileDocument *document)
    : QObject(parent)
    , m_account(std::move(account))
    , m_bridge(bridge)
    , m_document(document ? document : &SessionServices::currentProfileDocument())
    , m_countdown(new QTimer(this))
    , m_outreachSequenceItems(defaultSequence())
{
    connect(m_countdown, &QTimer::timeout, this, &LinkedInInboxOnboardingViewModel::tickCountdown);
    connect(&SessionServices::currentUnsavedWork(), &UnsavedWork::dropped, this, &LinkedInInboxOnboardingViewModel::clearDroppedTyping);
}

LinkedInInboxOnboardingViewModel::~LinkedInInboxOnboardingViewModel() = default;

// Each call makes new ids for the steps and their blocks, so two default sequences never match by
// id. Code that looks for a default step has to go by its order, 0 or 1.
QList<OutreachSequenceItem> LinkedInInboxOnboardingViewModel::defaultSequence()
{
    const auto step = [](qint64 order, const QString &title, const QString &type, const QString &instructions) {
        return OutreachSequenceItem{QUuid::createUuid(), order, title, {MessageBlock{QUuid::createUuid(), type, instructions, QString()}}, 3};
    };
    return {step(0, QStringLiteral("Connection Request Structure"), QStringLiteral("Connection Request"),
                 QStringLiteral("Hi {{name}}, I noticed your work at {{company}} and would love to connect!")),
            step(1, QStringLiteral("Cold Outreach Structure"), QStringLiteral("Cold Outreach"),
                 QStringLiteral("Hi {{name}}, I saw your experience at {{company}} and wanted to reach out about an investment opportunity in our "
                                "startup. Would you be open to a brief conversation?"))};
}

void LinkedInInboxOnboardingViewModel::setCurrentStep(LinkedInInboxOnboardingStep step)
{
    // Leaving early on an unchanged value keeps a listener that writes the same value back from
    // setting off another signal. The setters below do the same.
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    Q_EMIT currentStepChanged();
}

void LinkedInInboxOnboardingViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void LinkedInInboxOnboardingViewModel::setShowError(bool show)
{
    if (m_showError == show)
        return;
    m_showError = show;
    Q_EMIT errorChanged();
}

void LinkedInInboxOnboardingViewModel::setInboxProcessingDays(const QString &days)
{
    if (m_inboxProcessingDays == days)
        return;
    m_inboxProcessingDays = days;
    Q_EMIT inboxProcessingDaysChanged();
    // Runs after the new value is stored, because holdTyping reads the member and compares it with
    // m_openedOn.
    holdTyping();
}

void LinkedInInboxOnboardingViewModel::setAdditionalContactsContext(const QString &context)
{
    if (m_additionalContactsContext == context)
        return;
    m_additionalContactsContext = context;
    Q_EMIT additionalContactsContextChanged();
    holdTyping();
}

// Unlike the days and the context, the knowledge base and the sequence are not put into unsaved
// work; their changes live only in this object until completeOnboarding hands them on.
void LinkedInInboxOnboardingViewModel::setKnowledgeBaseItems(const QList<QABlock> &items)
{
    if (m_knowledgeBaseItems == items)
        return;
    m_knowledgeBaseItems = items;
    Q_EMIT knowledgeBaseItemsChanged();
}

void LinkedInInboxOnboardingViewModel::setOutreachSequenceItems(const QList<OutreachSequenceItem> &items)
{
    if (m_outreachSequenceItems == items)
        return;
    m_outreachSequenceItems = items;
    Q_EMIT outreachSequenceItemsChanged();
}

void LinkedInInboxOnboardingViewModel::nextStep()
{
    const int step = int(m_currentStep);
    if (step < stepCount - 1)
        setCurrentStep(LinkedInInboxOnboardingStep(step + 1));
}

void LinkedInInboxOnboardingViewModel::previousStep()
{
    const int step = int(m_currentStep);
    if (step > 0)
        setCurrentStep(LinkedInInboxOnboardingStep(step - 1));
}

bool LinkedInInboxOnboardingViewModel::isValidDayCount(const QString &days)
{
    return TypedNumber::count(days, 1).value.has_value();
}

bool LinkedInInboxOnboardingViewModel::canProceed() const
{
    switch (m_currentStep) {
    case LinkedInInboxOnboardingStep::LinkedinAccount:
        // Both parts are needed: the counter may also be 0 before the login was ever opened.
        return m_hasClickedLinkedInLogin && m_secondsUntilContinue == 0;
    case LinkedInInboxOnboardingStep::InboxDepth:
        return isValidDayCount(m_inboxProcessingDays);
    case LinkedInInboxOnboardingStep::MessageSequence:
        // The connection request and the cold message are what the sender writes from; a later
        // step may wait for its text, as the campaign keeps it.
        return m_outreachSequenceItems.size() >= 2
               && std::all_of(m_outreachSequenceItems.cbegin(), m_outreachSequenceItems.cbegin() + 2,
                              [](const OutreachSequenceItem &item) { return !item.blocks.isEmpty(); });
    default:
        return true;
    }
}

// With orders 0 and 1 the new step gets order 2 and the title "New Message Step 3". If order 1 is
// then removed, the next one gets order 3 and "New Message Step 4", although it is third in the
// list. An empty list starts again at order 0. The step has no blocks yet.
void LinkedInInboxOnboardingViewModel::addSequenceStep()
{
    // After the highest order, so that no two steps share one.
    qint64 order = 0;
    for (const OutreachSequenceItem &item : std::as_const(m_outreachSequenceItems))
        order = std::max(order, item.sequenceOrder + 1);
    // The change is made on a copy, because setOutreachSequenceItems compares the old list with
    // the new one; editing the member directly would leave no difference and send no signal.
    QList<OutreachSequenceItem> items = m_outreachSequenceItems;
    items.append(OutreachSequenceItem{QUuid::createUuid(), order, QStringLiteral("New Message Step %1").arg(order + 1), {}, 3});
    setOutreachSequenceItems(items);
}

// The remaining steps keep their orders, so gaps can arise. An unknown id changes nothing and
// sends no signal.
void LinkedInInboxOnboardingViewModel::removeSequenceStep(const QUuid &id)
{
    QList<OutreachSequenceItem> items = m_outreachSequenceItems;
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (items.at(index).id == id) {
            items.removeAt(index);
            setOutreachSequenceItems(items);
            return;
        }
    }
}

QCoro::Task<> LinkedInInboxOnboardingViewModel::openLinkedInLogin()
{
    QPointer<LinkedInInboxOnboardingViewModel> self(this);
    co_await m_bridge.openLinkedInLoginBrowser();
    // The wizard can be closed while the browser call is awaited, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    m_hasClickedLinkedInLogin = true;
    m_secondsUntilContinue = loginCountdownSeconds;
    // Starting a running timer restarts it, so opening the login again begins the full wait anew.
    m_countdown->start(DelayScale::scaledMs(1000));
    Q_EMIT loginStateChanged();
}

// Continue is allowed as soon as the counter reaches 0, while m_isLinkedInConnected follows one
// tick later. From 2 the ticks give 1, then 0, and the third sets the flag and stops the timer.
// The flag comes from the ticks alone.
void LinkedInInboxOnboardingViewModel::tickCountdown()
{
    if (m_secondsUntilContinue < 1) {
        m_isLinkedInConnected = true;
        m_countdown->stop();
    } else {
        --m_secondsUntilContinue;
    }
    Q_EMIT loginStateChanged();
}

void LinkedInInboxOnboardingViewModel::fail(const QString &description)
{
    report(description, QStringLiteral("❌ Error completing LinkedIn onboarding: "));
}

// Sends errorChanged even when an error is already showing, so a second failure's text reaches the
// listeners; setShowError would stay silent there. Loading ends last, so listeners to errorChanged
// still see it as on.
void LinkedInInboxOnboardingViewModel::report(const QString &description, const QString &logPrefix)
{
    m_errorMessage = description;
    m_showError = true;
    Q_EMIT errorChanged();
    ConsoleOutput::printLine(logPrefix + description);
    setIsLoading(false);
}

void LinkedInInboxOnboardingViewModel::setConflictQuestion(ProfileDocument::ConflictQuestion question)
{
    m_conflictQuestion = std::move(question);
}

// Steps are matched by order. Stored orders 1 (without blocks) and 3 become 0, 1 and 3: order 0 is
// added whole, order 1 keeps its id and title but takes the default text, and 3 is untouched.
// Sorting comes last because missing defaults are appended at the end.
QList<OutreachSequenceItem> LinkedInInboxOnboardingViewModel::stepsWithDefaults(const QList<OutreachSequenceItem> &stored)
{
    QList<OutreachSequenceItem> steps = stored;
    for (const OutreachSequenceItem &fallback : defaultSequence()) {
        const auto found = std::find_if(steps.begin(), steps.end(),
                                        [&fallback](const OutreachSequenceItem &step) { return step.sequenceOrder == fallback.sequenceOrder; });
        if (found == steps.end())
            steps.append(fallback);
        else if (found->blocks.isEmpty())
            found->blocks = fallback.blocks;
    }
    OutreachText::sortSequence(steps);
    return steps;
}

QCoro::Task<> LinkedInInboxOnboardingViewModel::openStoredSettings()
{
    QPointer<LinkedInInboxOnboardingViewModel> self(this);
    const QPointer<ProfileDocument> document = m_document;
    setIsLoading(true);
    std::optional<FailureSentence> failure;
    if (document)
        failure = co_await document->load(false);
    if (!self)
        co_return;
    // Leaving here keeps m_openedOn as it was, so after a failed first load it is still unset and
    // the wizard cannot save over settings it never saw.
    if (!document || failure || !document->profile()) {
        const QString reason = failure ? failure->text() : QStringLiteral("your profile is not loaded");
        report(QStringLiteral("Your saved settings could not be loaded (%1), so the set-up cannot go on yet. Check your connection, then press "
                              "Continue to try again.")
                   .arg(reason),
               QStringLiteral("❌ Error loading the stored inbox settings: "));
        co_return;
    }
    // Has to be read before showCopy, which ends in holdTyping and hands over the same key with
    // nothing typed. m_openedOn must be set before it too, as holdTyping compares against it.
    const QJsonObject held = SessionServices::currentUnsavedWork().held(InboxTypingPlaces::setUp().key).toObject();
    m_openedOn = ProfileCopy{document->profile(), document->steps()};
    showCopy(*m_openedOn);
    showHeldTyping(held);
    ConsoleOutput::printLine(QStringLiteral("📋 Opened the LinkedIn inbox set-up on the stored settings"));
    setIsLoading(false);
}

void LinkedInInboxOnboardingViewModel::showCopy(const ProfileCopy &copy)
{
    setInboxProcessingDays(copy.row->daysInboxToProcess);
    setAdditionalContactsContext(copy.row->inboxDraftContext);
    setKnowledgeBaseItems(copy.row->knowledgeBaseQABlocks);
    setOutreachSequenceItems(stepsWithDefaults(copy.steps));
    // Needed even when the setters found nothing to change, since m_openedOn may have moved. If
    // the wizard opened on "30", "14" was typed and the document now also says "14", the shown
    // text stays the same but is no longer a difference.
    holdTyping();
}

// Only fields that differ go in: stored days "30" and typed "14" give days "14" and no context.
// Typing "30" again gives an empty object.
void LinkedInInboxOnboardingViewModel::holdTyping()
{
    if (!m_openedOn)
        return;
    QJsonObject typed;
    if (m_inboxProcessingDays != m_openedOn->row->daysInboxToProcess)
        typed.insert(QStringLiteral("days"), m_inboxProcessingDays);
    if (m_additionalContactsContext != m_openedOn->row->inboxDraftContext)
        typed.insert(QStringLiteral("context"), m_additionalContactsContext);
    SessionServices::currentUnsavedWork().hold(InboxTypingPlaces::setUp(), typed);
}

void LinkedInInboxOnboardingViewModel::showHeldTyping(const QJsonObject &held)
{
    // Asks whether the key is there, not whether the text is empty, so a field the founder had
    // cleared comes back cleared.
    if (held.contains(QStringLiteral("days")))
        setInboxProcessingDays(held.value(QStringLiteral("days")).toString());
    if (held.contains(QStringLiteral("context")))
        setAdditionalContactsContext(held.value(QStringLiteral("context")).toString());
    if (!held.isEmpty())
        Q_EMIT typedFieldsReplaced();
}

// The signal carries the key of any dropped place, so others are ignored. The sequence and the
// knowledge base stay as edited.
void LinkedInInboxOnboardingViewModel::clearDroppedTyping(const QString &key)
{
    if (key != InboxTypingPlaces::setUp().key || !m_openedOn)
        return;
    setInboxProcessingDays(m_openedOn->row->daysInboxToProcess);
    setAdditionalContactsContext(m_openedOn->row->inboxDraftContext);
    Q_EMIT typedFieldsReplaced();
}

// Does nothing before the first load, or when the document now belongs to another user than the
// one the wizard opened on.
void LinkedInInboxOnboardingViewModel::takeDocumentsCopy()
{
    if (!m_openedOn || !m_document || !m_document->profile() || m_document->profile()->userId != m_openedOn->row->userId)
        return;
    const ProfileCopy now{m_document->profile(), m_document->steps()};
    if (now.sameAs(*m_openedOn))
        return;
    // What the wizard changed stays over the document's copy of now.
    const ProfileCopy shown = ProfileMerge::laidOver(*m_openedOn, editedCopy(), now, true).result;
    // Only after the merge, which needs the old m_openedOn to tell the wizard's edits from the
    // document's, and before showCopy, which measures typing against the new one.
    m_openedOn = now;
    showCopy(shown);
}

// Needs m_openedOn to be set; both callers check it. Starting from that copy leaves every other
// profile field equal to it. Default steps that stepsWithDefaults filled in were not in
// m_openedOn, so they count as differences too.
ProfileCopy LinkedInInboxOnboardingViewModel::editedCopy() const
{
    ProfileCopy edited = *m_openedOn;
    edited.row->daysInboxToProcess = m_inboxProcessingDays;
    edited.row->inboxDraftContext = m_additionalContactsContext;
    edited.row->knowledgeBaseQABlocks = m_knowledgeBaseItems;
    edited.steps = m_outreachSequenceItems;
    return edited;
}

QJsonObject LinkedInInboxOnboardingViewModel::completedFlagRow()
{
    return QJsonObject{{QStringLiteral("linkedin_onboarding_completed"), true}};
}

// Every early exit goes through fail, which also ends loading, except where the wizard itself is
// gone.
QCoro::Task<> LinkedInInboxOnboardingViewModel::completeOnboarding()
{
    setIsLoading(true);
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        fail(FailureWords::notSignedIn());
        co_return;
    }
    // Checked again although the days step has passed, because takeDocumentsCopy can replace the
    // days afterwards.
    if (!isValidDayCount(m_inboxProcessingDays)) {
        fail(QStringLiteral("Please enter a valid number of days (greater than 0)"));
        co_return;
    }
    const QPointer<ProfileDocument> document = m_document;
    // The account is compared with the document's user so that one account's settings are not
    // saved under another's profile.
    if (!m_openedOn || !document || !document->profile() || document->profile()->userId != *userId) {
        fail(QStringLiteral("Your saved settings are not loaded for this account, so nothing was saved. Open the LinkedIn Inbox again to start the "
                            "set-up over."));
        co_return;
    }
    QPointer<LinkedInInboxOnboardingViewModel> self(this);
    // Only what the wizard changed replaces what the document holds; the rest stays as stored
    // or as typed elsewhere.
    document->takeEdits(*m_openedOn, editedCopy());
    const ProfileDocument::SaveOutcome saved = co_await document->save(m_conflictQuestion);
    if (!self)
        co_return;
    // Stopping here leaves the completed flag unwritten, so a profile is not marked complete on
    // settings that failed to save.
    if (!saved.saved) {
        fail(saved.failure);
        co_return;
    }
    ConsoleOutput::printLine(QStringLiteral("✅ Saved LinkedIn inbox settings to profile"));
    // The days and the context are the document's now: saved, they are no typing to keep.
    SessionServices::currentUnsavedWork().release(InboxTypingPlaces::setUp().key);
    const BackendResult<bool> flagged = co_await ProfileRowWriter(m_account->client()).update(*userId, completedFlagRow());
    if (!self)
        co_return;
    // There are two ways to fail: the request returned an error, or it went through and answered
    // false, reported as no profile found. The error test comes first because value() is only
    // meaningful without one.
    if (!flagged || !flagged.value()) {
        fail(flagged ? QStringLiteral("No profile was found for this account, so the inbox settings could not be saved.")
                     : FailureWords::say({.failed = QStringLiteral("The inbox settings were not saved")}, Failure::fromBackend(flagged.error())));
        co_return;
    }
    ConsoleOutput::printLine(QStringLiteral("✅ Marked LinkedIn onboarding as completed"));
    ConsoleOutput::printLine(QStringLiteral("✅ LinkedIn inbox onboarding completed successfully"));
    setIsLoading(false);
}
