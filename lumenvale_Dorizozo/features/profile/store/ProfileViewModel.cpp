#include "features/profile/store/ProfileViewModel.h"

#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/SessionServices.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace {

// The editable copy of a loaded row. A row that the onboarding wrote holds no e-mail address:
// the founder's account address stands in for it, as the field would otherwise show nothing.
EditableProfile editableCopyOf(const Profile &row)
{
    EditableProfile editable = EditableProfile::fromProfile(row);
    if (editable.email.trimmed().isEmpty()) {
        if (const std::optional<BackendUser> user = AuthService::shared().currentUser())
            editable.email = user->email;
    }
    return editable;
}

} // namespace

ProfileViewModel::ProfileViewModel(QObject *parent)
    : QObject(parent)
{
    // The observation ends with this store.
    NotificationCenter::shared().observe(PythonBridgeService::MessageGenerationCompleted, this,
                                         [this](const QVariantMap &) { setIsProcessingCampaignSequence(false); });
}

void ProfileViewModel::setMessageGeneratorBridge(PythonBridgeService *bridge)
{
    m_bridge = bridge;
}

PythonBridgeService &ProfileViewModel::messageGeneratorBridge() const
{
    return m_bridge ? *m_bridge : SessionServices::currentBridge();
}

void ProfileViewModel::setProfile(const std::optional<EditableProfile> &profile)
{
    if (m_profile == profile)
        return;
    m_profile = profile;
    Q_EMIT profileChanged();
}

QString ProfileViewModel::text(TextField field) const
{
    return m_profile ? (*m_profile).*field : QString();
}

void ProfileViewModel::setText(TextField field, const QString &value)
{
    if (!m_profile || (*m_profile).*field == value)
        return;
    EditableProfile changed = *m_profile;
    changed.*field = value;
    setProfile(changed);
    setHasUnsavedChanges(true);
}

void ProfileViewModel::setOutreachSequenceItems(const QList<OutreachSequenceItem> &items)
{
    m_outreachSequenceItems = items;
    Q_EMIT outreachSequenceItemsChanged();
}

void ProfileViewModel::updateSequenceStep(const OutreachSequenceItem &step)
{
    for (OutreachSequenceItem &item : m_outreachSequenceItems) {
        if (item.id != step.id)
            continue;
        if (item == step)
            return;
        item = step;
        Q_EMIT outreachSequenceItemsChanged();
        setHasUnsavedChanges(true);
        return;
    }
}

OutreachSequenceItem ProfileViewModel::addSequenceStep()
{
    qint64 nextOrder = 0;
    for (const OutreachSequenceItem &item : std::as_const(m_outreachSequenceItems))
        nextOrder = std::max(nextOrder, item.sequenceOrder + 1);
    const OutreachSequenceItem step{UuidText::random(), nextOrder, QStringLiteral("New Message Step %1").arg(nextOrder + 1), {},
                                    defaultDelayDays};
    m_outreachSequenceItems.append(step);
    Q_EMIT outreachSequenceItemsChanged();
    setHasUnsavedChanges(true);
    return step;
}

void ProfileViewModel::deleteSequenceStep(const QUuid &id)
{
    for (qsizetype index = 0; index < m_outreachSequenceItems.size(); ++index) {
        if (m_outreachSequenceItems.at(index).id != id)
            continue;
        m_outreachSequenceItems.removeAt(index);
        if (!m_removedStepIds.contains(id))
            m_removedStepIds.append(id);
        Q_EMIT outreachSequenceItemsChanged();
        setHasUnsavedChanges(true);
        return;
    }
}

void ProfileViewModel::setKnowledgeBaseQABlocks(const QList<QABlock> &blocks)
{
    if (m_knowledgeBaseQABlocks == blocks)
        return;
    m_knowledgeBaseQABlocks = blocks;
    Q_EMIT knowledgeBaseQABlocksChanged();
    setHasUnsavedChanges(true);
}

void ProfileViewModel::publishKnowledgeBaseFromProfile()
{
    if (!m_profile)
        return;
    m_knowledgeBaseQABlocks = m_profile->knowledgeBaseQABlocks;
    Q_EMIT knowledgeBaseQABlocksChanged();
}

void ProfileViewModel::setShowError(bool show)
{
    if (m_showError == show)
        return;
    m_showError = show;
    Q_EMIT showErrorChanged(show);
}

void ProfileViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged(message);
}

void ProfileViewModel::reportError(const QString &message)
{
    setErrorMessage(message);
    setShowError(true);
}

void ProfileViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void ProfileViewModel::setHasUnsavedChanges(bool changed)
{
    if (changed)
        ++m_editCount;
    if (m_hasUnsavedChanges == changed)
        return;
    m_hasUnsavedChanges = changed;
    Q_EMIT hasUnsavedChangesChanged(changed);
}

void ProfileViewModel::setIsProcessingCampaignSequence(bool processing)
{
    if (m_isProcessingCampaignSequence == processing)
        return;
    m_isProcessingCampaignSequence = processing;
    Q_EMIT isProcessingCampaignSequenceChanged(processing);
}

QCoro::Task<> ProfileViewModel::loadProfile(bool forceRefresh)
{
    if (m_isLoading)
        co_return;
    setIsLoading(true);
    QPointer<ProfileViewModel> self(this);
    if (forceRefresh) {
        printConsoleLine(QStringLiteral("🔄 Force refresh requested - skipping cache"));
    } else if (const std::optional<Profile> cached = AuthService::shared().currentProfile()) {
        setProfile(editableCopyOf(*cached));
        co_await initializeOutreachSequenceItemsFromProfile();
        if (!self)
            co_return;
        publishKnowledgeBaseFromProfile();
        printConsoleLine(QStringLiteral("✅ Loaded profile from cache and decoded blocks."));
        setIsLoading(false);
        co_return;
    }
    printConsoleLine(QStringLiteral("🔍 No profile in cache, checking user ID..."));
    co_await loadFromBackend();
    if (!self)
        co_return;
    printConsoleLine(QStringLiteral("🏁 Finishing profile load process"));
    setIsLoading(false);
}

QCoro::Task<> ProfileViewModel::loadFromBackend()
{
    QPointer<ProfileViewModel> self(this);
    const auto fail = [this](const QString &description) {
        printConsoleLine(QStringLiteral("❌ Error in profile loading process: ") + description);
        reportError(QStringLiteral("Failed to load profile: ") + description);
    };
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user) {
        printConsoleLine(QStringLiteral("❌ No user ID found"));
        fail(QStringLiteral("User not authenticated"));
        co_return;
    }
    const QString upperUserId = user->id.toUpper();
    printConsoleLine(QStringLiteral("📡 Fetching profile from Supabase for user: ") + upperUserId);
    const BackendResult<QueryResponse> response =
        co_await AuthService::shared().supabase()->from(QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), upperUserId).execute();
    if (!self)
        co_return;
    if (!response) {
        fail(response.error().description());
        co_return;
    }
    printConsoleLine(QStringLiteral("📥 Got response from Supabase, data type: Data"));
    printConsoleLine(QStringLiteral("🔍 Attempting to parse response data as JSON..."));
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(response->body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        printConsoleLine(QStringLiteral("❌ Failed to parse response data as JSON"));
        fail(QStringLiteral("Failed to parse response data"));
        co_return;
    }
    printConsoleLine(QStringLiteral("📦 Converting JSON to Data for decoder..."));
    const QByteArray written = parsed.toJson(QJsonDocument::Compact);
    printConsoleLine(QStringLiteral("🔄 Setting up JSON decoder..."));
    printConsoleLine(QStringLiteral("🎯 Attempting to decode profile array..."));
    const Decoded<QList<Profile>> rows = Profile::listFromBody(written);
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ Failed to decode profiles array"));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString rawText = decoder(written);
        if (!decoder.hasError())
            printConsoleLine(QStringLiteral("📄 Raw JSON: ") + rawText);
        fail(QStringLiteral("Failed to decode profile data"));
        co_return;
    }
    printConsoleLine(QStringLiteral("✅ Decoded %1 profiles").arg(rows->size()));
    if (rows->isEmpty()) {
        printConsoleLine(QStringLiteral("❌ No profiles found in decoded array"));
        fail(QStringLiteral("No profile found"));
        co_return;
    }
    const Profile &first = rows->constFirst();
    printConsoleLine(QStringLiteral("✅ Found first profile: %1 %2").arg(first.firstName, first.lastName));
    setProfile(editableCopyOf(first));
    co_await initializeOutreachSequenceItemsFromProfile();
    if (!self)
        co_return;
    publishKnowledgeBaseFromProfile();
    printConsoleLine(QStringLiteral("✅ Successfully created EditableProfile and decoded blocks from DB."));
}
