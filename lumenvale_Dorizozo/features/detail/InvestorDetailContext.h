// What the investor detail sheet needs of the account session: the backend client and the
// signed-in user's id. Tests build one over a client of their own.
#pragma once

#include "platform/backend/BackendClient.h"

#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

struct InvestorDetailContext
{
    QPointer<BackendClient> client;
    std::function<std::optional<QUuid>()> currentUserId;

    // The account service's client and signed-in user.
    static InvestorDetailContext fromAuthService();
};
