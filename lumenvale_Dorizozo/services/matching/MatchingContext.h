// What the matching engine needs of the signed-in session: the backend client, and a way to
// learn the signed-in user's id.
#pragma once

#include "platform/backend/BackendClient.h"

#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct MatchingContext
{
    QPointer<BackendClient> client;
    // The signed-in user's id, or nothing when nobody is signed in.
    std::function<QCoro::Task<std::optional<QUuid>>()> signedInUser;

    // The account service's client and session (the shared engine's context).
    static MatchingContext fromAuthService();
};
