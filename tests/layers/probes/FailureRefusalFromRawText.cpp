// Compiled only by the layer tests, as a source of the features' library: a refusal worded whole
// from a text read at run time. It must not compile.
#include "services/failure/FailureWords.h"

FailureSentence plantedRawTextAsARefusal(const QString &serverMessage)
{
    return FailureWords::refusal(serverMessage);
}
