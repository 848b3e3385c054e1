#include "features/inbox/LinkedInInboxOnboardingViewModel.h"

#include "features/inbox/InboxAccount.h"
#include "features/inbox/InboxQueries.h"
#include "models/TypedNumber.h"
#include "platform/ConsoleOutput.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "services/automation/PythonBridgeService.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

LinkedInInboxOnboardingViewModel::LinkedInInboxOnboardingViewModel(std::shared_ptr<InboxAccount> account, PythonBridgeService &bridge, QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_bridge(bridge)
    , m_countdown(new QTimer(this))
    , m_outreachSequenceItems(defaultSequence())
{
    connect(m_countdown, &QTimer::timeout, this, &LinkedInInboxOnboardingViewModel::tickCountdown);
}

LinkedInInboxOnboardingViewModel::~LinkedInInboxOnboardingViewModel() = default;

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
}

void LinkedInInboxOnboardingViewModel::setAdditionalContactsContext(const QString &context)
{
    if (m_additionalContactsContext == context)
        return;
    m_additionalContactsContext = context;
    Q_EMIT additionalContactsContextChanged();
}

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
        return m_hasClickedLinkedInLogin && m_secondsUntilContinue == 0;
    case LinkedInInboxOnboardingStep::InboxDepth:
        return isValidDayCount(m_inboxProcessingDays);
    case LinkedInInboxOnboardingStep::MessageSequence:
        return m_outreachSequenceItems.size() >= 2
               && std::all_of(m_outreachSequenceItems.cbegin(), m_outreachSequenceItems.cend(), [](const OutreachSequenceItem &item) { return !item.blocks.isEmpty(); });
    default:
        return true;
    }
}

void LinkedInInboxOnboardingViewModel::addSequenceStep()
{
    const qint64 count = m_outreachSequenceItems.size();
    QList<OutreachSequenceItem> items = m_outreachSequenceItems;
    items.append(OutreachSequenceItem{QUuid::createUuid(), count, QStringLiteral("New Message Step %1").arg(count + 1), {}, 3});
    setOutreachSequenceItems(items);
}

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
    if (!self)
        co_return;
    m_hasClickedLinkedInLogin = true;
    m_secondsUntilContinue = loginCountdownSeconds;
    m_countdown->start(DelayScale::scaledMs(1000));
    Q_EMIT loginStateChanged();
}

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

QString LinkedInInboxOnboardingViewModel::templateText(const QList<OutreachSequenceItem> &items, int position)
{
    if (position >= items.size())
        return {};
    QStringList lines;
    for (const MessageBlock &block : items.at(position).blocks)
        lines.append(block.instructions);
    return lines.join(QLatin1Char('\n'));
}

void LinkedInInboxOnboardingViewModel::fail(const QString &description)
{
    m_errorMessage = description;
    m_showError = true;
    Q_EMIT errorChanged();
    ConsoleOutput::printLine(QStringLiteral("❌ Error completing LinkedIn onboarding: ") + description);
    setIsLoading(false);
}

QCoro::Task<std::optional<QString>> LinkedInInboxOnboardingViewModel::updateProfile(QUuid userId, QJsonObject values)
{
    const InboxQueries queries(m_account->client(), userId);
    BackendQuery update = queries.table(QStringLiteral("onboarding_profiles"));
    update.update(values).eq(QStringLiteral("user_id"), queries.userFilter()).returning(QStringLiteral("user_id"));
    const BackendResult<QueryResponse> answer = co_await update.execute();
    if (!answer)
        co_return answer.error().description();
    if (answer->rows().isEmpty())
        co_return QStringLiteral("No profile was found for this account, so the inbox settings could not be saved.");
    co_return std::nullopt;
}

QJsonObject LinkedInInboxOnboardingViewModel::settingsRow() const
{
    // The column holds a whole number: a text there would make the founder's profile row unreadable.
    return QJsonObject{{QStringLiteral("days_inbox_to_process"), TypedNumber::count(m_inboxProcessingDays, 1).value.value_or(0)},
                       {QStringLiteral("linkedin_connection_request_template"), templateText(m_outreachSequenceItems, 0)},
                       {QStringLiteral("linkedin_cold_outreach_template"), templateText(m_outreachSequenceItems, 1)},
                       {QStringLiteral("inbox_draft_context"), m_additionalContactsContext},
                       {QStringLiteral("knowledge_base_qa"), OutreachText::writeKnowledgeBase(m_knowledgeBaseItems)}};
}

QJsonObject LinkedInInboxOnboardingViewModel::completedFlagRow()
{
    return QJsonObject{{QStringLiteral("linkedin_onboarding_completed"), true}};
}

QCoro::Task<> LinkedInInboxOnboardingViewModel::completeOnboarding()
{
    setIsLoading(true);
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        fail(QStringLiteral("User not authenticated"));
        co_return;
    }
    if (!isValidDayCount(m_inboxProcessingDays)) {
        fail(QStringLiteral("Please enter a valid number of days (greater than 0)"));
        co_return;
    }
    QPointer<LinkedInInboxOnboardingViewModel> self(this);
    const std::optional<QString> settingsFailure = co_await updateProfile(*userId, settingsRow());
    if (!self)
        co_return;
    if (settingsFailure) {
        fail(*settingsFailure);
        co_return;
    }
    ConsoleOutput::printLine(QStringLiteral("✅ Saved LinkedIn inbox settings to profile"));
    const std::optional<QString> flagFailure = co_await updateProfile(*userId, completedFlagRow());
    if (!self)
        co_return;
    if (flagFailure) {
        fail(*flagFailure);
        co_return;
    }
    ConsoleOutput::printLine(QStringLiteral("✅ Marked LinkedIn onboarding as completed"));
    ConsoleOutput::printLine(QStringLiteral("✅ LinkedIn inbox onboarding completed successfully"));
    setIsLoading(false);
}
