// Compiled only by the layer tests, as a source of the features' library: a server's text taken as
// the founder's words of a refusal. It must not compile.
#include "services/failure/Failure.h"

Failure plantedWordedServerText(const QString &serverMessage)
{
    return Failure::worded(serverMessage);
}
