// "Profile Analysis": the research run's progress as a bar and a whole percentage. During a run it
// shows the share of profiles the research child has counted done (the state manager's time-based
// estimate until the first count) with a soft highlight moving over the filled part; otherwise
// the current profile's place in the run.
#pragma once

#include <QColor>
#include <QWidget>

class ProcessingStateManager;
class QLabel;

class ProfileProgressBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr double minimumFillWidth = 8.0;

    ProfileProgressBar(ProcessingStateManager &stateManager, QColor accentColor, QWidget *parent = nullptr);

    void setCounts(qint64 currentIndex, qint64 totalCount);

    // During a run: the counted share once a profile is counted done, else the estimate.
    static double runningShare(double estimatedProgress, qint64 currentIndex, qint64 totalCount);
    // The filled share of the bar, 0 to 1.
    static double fraction(bool isProcessing, double estimatedProgress, qint64 currentIndex, qint64 totalCount);
    // The width of the fill on a bar of the given width, never below 8 points.
    static double filledWidth(double fraction, double barWidth);
    // The whole percentage shown (cut, not rounded); outside a run at least one profile counts.
    static int percent(bool isProcessing, double estimatedProgress, qint64 currentIndex, qint64 totalCount);

    double currentFraction() const;
    int currentPercent() const;

private:
    void refresh();

    ProcessingStateManager &m_stateManager;
    QColor m_accentColor;
    qint64 m_currentIndex = 0;
    qint64 m_totalCount = 1;
    QWidget *m_track;
    QLabel *m_percent;
};
