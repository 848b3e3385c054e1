// Compiled only by the layer tests, as a source of the features' library: a write of the founder's
// row through the profile services' own writer, made here. It must not compile.
#include "platform/backend/BackendClient.h"
#include "services/profile/ProfileTables.h"

BackendQuery plantedPermittedWrite(BackendClient *client)
{
    return ProfileTables(client).from(QStringLiteral("onboarding_profiles")).update(QJsonObject());
}
