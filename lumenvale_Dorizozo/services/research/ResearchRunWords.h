// What the research screens say of a run that ended: how many investors it researched, and for
// a stopped run how many still wait for the next start.
#pragma once

#include <QString>

namespace ResearchRunWords {

// "Research finished: 3 investors researched." (or that none could be researched).
QString finished(qint64 researched);
// finished(), said on the shortlist a finished long-list run brings the founder to.
QString finishedOnShortlist(qint64 researched);
// "Research stopped: 2 investors researched, 4 still waiting."
QString stopped(qint64 researched, qint64 waiting);

} // namespace ResearchRunWords
