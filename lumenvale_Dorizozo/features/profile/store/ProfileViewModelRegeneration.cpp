// ProfileViewModel: noticing edits of the first two steps and starting the message generator.
#include "features/profile/store/ProfileViewModel.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/SessionServices.h"

#include <QProcess>

namespace {

std::optional<OutreachSequenceItem> sequenceStepAt(const QList<OutreachSequenceItem> &items, qsizetype position)
{
    // A position past the end gives an empty optional, which lets a missing step be compared like
    // a present one.
    return position < items.size() ? std::optional<OutreachSequenceItem>(items.at(position)) : std::nullopt;
}

// True when the step at this position differs from its snapshot, with the log line saying how.
bool sequencePositionChanged(const std::optional<OutreachSequenceItem> &current, const std::optional<OutreachSequenceItem> &snapshot,
                     const QString &ordinal)
{
    if (current) {
        // A step without a snapshot counts as changed: with one step in the baseline and two now,
        // the second position is a change.
        if (snapshot && *snapshot == *current)
            return false;
        printConsoleLine(QStringLiteral("ProfileViewModel: Change detected in the %1 sequence item.").arg(ordinal));
        return true;
    }
    // No step now and none in the snapshot is no change; a snapshot alone means the step was
    // removed.
    if (!snapshot)
        return false;
    printConsoleLine(QStringLiteral("ProfileViewModel: %1 sequence item was removed.").arg(ordinal.at(0).toUpper() + ordinal.mid(1)));
    return true;
}

} // namespace

void ProfileViewModel::captureInitialSequenceItems()
{
    // The stored steps, not unsaved edits a screen left behind: the messages were written from those.
    const QList<OutreachSequenceItem> &stored = m_document->baselineSteps();
    // With fewer than two stored steps the snapshot stays empty, and a step added there later
    // counts as a change.
    m_initialFirstSequenceItem = sequenceStepAt(stored, 0);
    m_initialSecondSequenceItem = sequenceStepAt(stored, 1);
}

bool ProfileViewModel::didFirstTwoSequenceItemsChange() const
{
    // Both positions are compared before the results are combined, so each change gets its log
    // line; a direct || would skip the second after a change in the first. If no baseline was
    // captured, any step present at these positions counts as changed.
    const bool firstChanged = sequencePositionChanged(sequenceStepAt(outreachSequenceItems(), 0), m_initialFirstSequenceItem, QStringLiteral("first"));
    const bool secondChanged = sequencePositionChanged(sequenceStepAt(outreachSequenceItems(), 1), m_initialSecondSequenceItem, QStringLiteral("second"));
    if (firstChanged || secondChanged) {
        printConsoleLine(QStringLiteral("ProfileViewModel: Overall change detected in one of the first two sequence items."));
        return true;
    }
    printConsoleLine(QStringLiteral("ProfileViewModel: No changes detected in the first two sequence items."));
    return false;
}

// Clears the processing flag on each path that starts no generator, and does not raise it itself.
// Once the generator is asked for, the flag is left to onMessageGeneratorStarted and the
// completion notification.
void ProfileViewModel::regenerateMessagesIfNeeded()
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    // A user id that is not a valid UUID is treated like having no user.
    const std::optional<QUuid> userId = user ? UuidText::parse(user->id) : std::nullopt;
    if (!profile() || !userId) {
        printConsoleLine(QStringLiteral("ProfileViewModel: Error - Profile ID or User ID not available for message regeneration."));
        setIsProcessingCampaignSequence(false);
        return;
    }
    const QString profileId = UuidText::upper(profile()->id);
    const QString userText = UuidText::upper(*userId);
    if (!didFirstTwoSequenceItemsChange()) {
        printConsoleLine(QStringLiteral("ProfileViewModel: First two sequence items have not changed. Skipping message regeneration."));
        setIsProcessingCampaignSequence(false);
        return;
    }
    printConsoleLine(QStringLiteral("ProfileViewModel: First two items changed, proceeding to check shortlist."));
    printConsoleLine(QStringLiteral("ProfileViewModel: Shortlisted investors exist (or check assumes so). Triggering message regeneration for profile ID: %1, user ID: %2")
                         .arg(profileId, userText));
    // The bridge may answer after the store is gone, and the callback is tied to no object that
    // would cancel it, so it goes through a guarded pointer.
    QPointer<ProfileViewModel> self(this);
    messageGeneratorBridge().runMessageGenerator(profileId, userText, [self](const AutomationResult &result, QProcess *process) {
        if (self)
            self->onMessageGeneratorStarted(result, process);
    });
}

void ProfileViewModel::onMessageGeneratorStarted(const AutomationResult &result, QProcess *process)
{
    // Success without a process counts as a failed start too: there would be nothing to watch for
    // an early end, and the flag could stay up.
    if (!result.succeeded || !process) {
        printConsoleLine(QStringLiteral("ProfileViewModel: Failed to start message generator script: ") + result.error.description);
        setIsProcessingCampaignSequence(false);
        return;
    }
    printConsoleLine(QStringLiteral("ProfileViewModel: Successfully started message generator script: ") + result.message);
    // A successful end clears the flag through the completion notification; any other end here.
    connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // The exit code means something only after a normal exit, so a crash is told by the
        // status. After exit code 0 the flag stays up until MessageGenerationCompleted arrives,
        // which the constructor observes.
        if (exitCode != 0 || status != QProcess::NormalExit)
            setIsProcessingCampaignSequence(false);
    });
}
