// The shortlist button of an investor row: adds the investor's LinkedIn link to the research
// queue or takes it out again, keeps the search model's shortlisted links in step and announces
// the change. Links are compared exactly as stored.
#pragma once

#include "models/AngelInvestor.h"

class ExploreInvestorsViewModel;

namespace ShortlistToggle {

enum class Outcome { Unchanged, Added, Removed };

// Unchanged when the investor has no link, nobody is signed in, the link is queued already
// (added from elsewhere) or, on removal, no queue is stored.
Outcome toggle(ExploreInvestorsViewModel &model, const AngelInvestor &investor);

} // namespace ShortlistToggle
