// One row of a slide-review progress list: a pulsing star beside the slide under review, the
// state's symbol and the row's title, over a pulsing highlight while the slide is analysed.
#pragma once

#include "features/pitchdeck/PitchDeckAnalysisItem.h"

#include <QWidget>

class AnalysisProgressItemView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;

    AnalysisProgressItemView(const PitchDeckAnalysisItem &item, AnalysisItemState state, QWidget *parent = nullptr);

    const PitchDeckAnalysisItem &item() const { return m_item; }
    AnalysisItemState state() const { return m_state; }
    void setState(AnalysisItemState state);

    // 0 to 1 and back within one period, for the pulsing star (1 s) and highlight (1.5 s).
    static double pulseAt(qint64 elapsedMs, int periodMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PitchDeckAnalysisItem m_item;
    AnalysisItemState m_state;
};
