// Compiled only by the layer tests, as a source of the features' library: the forms the failure
// types allow, so that the planted ones above fail for their own reason.
#include "services/failure/Failure.h"
#include "services/failure/FailureWords.h"
#include "ui/StateMessageView.h"

void allowedFailureWords(LoadFailedView *view)
{
    const Failure refusal = Failure::worded("the e-mail address is not whole.");
    view->setFailure(FailureWords::say({.failed = QStringLiteral("Failed to load")}, refusal));
}
