// Compiled only by the layer tests, as a source of the features' library: characters read at run
// time, not a literal, taken as the founder's words of a refusal. It must not compile.
#include "services/failure/Failure.h"

#include <cstring>

Failure plantedWordedCharacters(const char *received)
{
    char copied[64] = {};
    std::strncpy(copied, received, sizeof copied - 1);
    return Failure::worded(copied);
}
