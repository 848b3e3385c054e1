// Compiled only by the layer tests, as a source of the features' library: a write of the founder's
// row that makes its own permit. It must not compile.
#include "platform/backend/BackendClient.h"
#include "platform/backend/ProfileTablesPermit.h"

BackendQuery plantedPermittedWrite(BackendClient *client)
{
    return client->from(QStringLiteral("onboarding_profiles")).withPermit(ProfileTablesPermit()).update(QJsonObject());
}
