/*
 * Builds the context from the given screenshot and history, with a fixed session id.
 */
#include "ConversationContexts.h"

#include <QDateTime>

ConversationContext ai_test::contextWith(std::optional<QString> screenshot, const QString &history)
{
    return ConversationContext{std::move(screenshot), history, std::nullopt, QDateTime::currentDateTimeUtc(), QStringLiteral("session-1")};
}
