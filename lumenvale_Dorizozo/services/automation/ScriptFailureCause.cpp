/*
 * Takes the cause code off the end of a script's failure line and turns it into a Failure. A
 * caller splits the line first and then hands the code, with the message it wants logged, to
 * failure, which looks the cause up in a fixed table.
 */
#include "services/automation/ScriptFailureCause.h"

#include <QHash>
#include <QRegularExpression>

ScriptFailureCause::Split ScriptFailureCause::split(const QString &line)
{
    // Anchored to the end, so only a last field counts: "x:cause=ai_failed" gives the rest "x" and
    // the code "ai_failed". A code with a digit or a capital does not match, and the line then
    // keeps its text whole.
    static const QRegularExpression field(QStringLiteral(":cause=([a-z_]+)$"));
    const QRegularExpressionMatch match = field.match(line);
    if (!match.hasMatch())
        return {line, std::nullopt};
    return {line.left(match.capturedStart()), match.captured(1)};
}

Failure::Cause ScriptFailureCause::causeOf(const std::optional<QString> &code)
{
    using Cause = Failure::Cause;
    static const QHash<QString, Cause> causes = {
        {QStringLiteral("profile_not_in_source"), Cause::ProfileNotInSource},
        {QStringLiteral("not_a_profile_link"), Cause::NotAProfileLink},
        {QStringLiteral("source_unset"), Cause::SourceFolderUnset},
        {QStringLiteral("source_missing"), Cause::SourceFolderMissing},
        {QStringLiteral("source_unusable"), Cause::SourceFolderUnusable},
        {QStringLiteral("backend_unreachable"), Cause::BackendUnreachable},
        {QStringLiteral("backend_refused"), Cause::BackendRefused},
        {QStringLiteral("backend_failed"), Cause::ServerTrouble},
        {QStringLiteral("backend_unreadable"), Cause::AnswerUnreadable},
        {QStringLiteral("session_expired"), Cause::SessionEnded},
        {QStringLiteral("ai_failed"), Cause::AiServiceTrouble},
        {QStringLiteral("not_researched"), Cause::NotResearched},
        {QStringLiteral("several_causes"), Cause::SeveralCauses},
    };
    // No code and an unlisted code both come out as ScriptFailed.
    return code ? causes.value(*code, Cause::ScriptFailed) : Cause::ScriptFailed;
}

Failure ScriptFailureCause::failure(const std::optional<QString> &code, const QString &message)
{
    return Failure::because(causeOf(code), message);
}
