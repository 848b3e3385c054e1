// The conversation context the agent tests hand their agents: optional screenshot and history,
// no deck, now, one session.
#pragma once

#include "services/ai/AgentRecords.h"

#include <optional>

namespace ai_test {

ConversationContext contextWith(std::optional<QString> screenshot = std::nullopt, const QString &history = {});

}
