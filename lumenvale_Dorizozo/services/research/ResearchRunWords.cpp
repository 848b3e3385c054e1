#include "services/research/ResearchRunWords.h"

#include "models/CountText.h"

namespace {

QString investors(qint64 count)
{
    return CountText::of(count, QStringLiteral("investor"), QStringLiteral("investors"));
}

} // namespace

namespace ResearchRunWords {

QString finished(qint64 researched)
{
    if (researched == 0)
        return QStringLiteral("Research finished, but no investor could be researched.");
    return QStringLiteral("Research finished: %1 researched.").arg(investors(researched));
}

QString finishedOnShortlist(qint64 researched)
{
    if (researched == 0)
        return finished(researched);
    return finished(researched) + QStringLiteral(" They are on your shortlist.");
}

QString stopped(qint64 researched, qint64 waiting)
{
    return QStringLiteral("Research stopped: %1 researched, %2 still waiting.").arg(investors(researched), CountText::grouped(waiting));
}

} // namespace ResearchRunWords
