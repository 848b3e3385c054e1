// The set of tooltips currently shown and the places they can point at; the guided tour keeps
// its own state instead.
#pragma once

#include <QObject>
#include <QSet>

class TooltipManager : public QObject
{
    Q_OBJECT
public:
    enum class TooltipContent { MatchButton, FirstInvestorRow };

    const QSet<TooltipContent> &activeTooltips() const { return m_activeTooltips; }
    void setActiveTooltips(const QSet<TooltipContent> &tooltips);

Q_SIGNALS:
    void activeTooltipsChanged();

private:
    QSet<TooltipContent> m_activeTooltips;
};
