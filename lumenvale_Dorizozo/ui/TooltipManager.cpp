#include "ui/TooltipManager.h"

void TooltipManager::setActiveTooltips(const QSet<TooltipContent> &tooltips)
{
    m_activeTooltips = tooltips;
    Q_EMIT activeTooltipsChanged();
}
