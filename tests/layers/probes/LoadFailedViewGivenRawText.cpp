// Compiled only by the layer tests, as a source of the features' library: a screen's failed load
// shown with a text that FailureWords did not say. It must not compile.
#include "ui/StateMessageView.h"

void plantedRawTextOnAFailedLoad(LoadFailedView *view, const QString &serverMessage)
{
    view->setFailure(serverMessage);
}
