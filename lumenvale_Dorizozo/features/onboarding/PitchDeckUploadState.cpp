/*
 * Turns an upload state into one line of text, adding the payload in parentheses only for the
 * kinds that carry one.
 */
#include "features/onboarding/PitchDeckUploadState.h"

QString PitchDeckUploadState::describe() const
{
    switch (kind) {
    case Kind::Idle: return QStringLiteral("idle");
    case Kind::Selected: return QStringLiteral("selected(%1)").arg(value);
    case Kind::Uploading: return QStringLiteral("uploading");
    case Kind::Success: return QStringLiteral("success(%1)").arg(value);
    case Kind::Failure: return QStringLiteral("failure(%1)").arg(value);
    }
    return {};
}
