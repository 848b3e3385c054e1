// One dot of the upload panel's progress row: it pulses between scale 0.8 at opacity 0.6 and
// scale 1.2 at full opacity every 0.8 s, starting index × 0.2 s late, so three dots make a wave.
#pragma once

#include <QWidget>

class PulsatingDot : public QWidget
{
    Q_OBJECT
public:
    explicit PulsatingDot(int index, QWidget *parent = nullptr);

    // 0 at rest to 1 at the pulse's peak, for a time since the clock started.
    static double pulseAt(int index, qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index;
};
