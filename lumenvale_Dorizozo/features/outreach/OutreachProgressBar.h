// The outreach run's thin progress bar: a grey track with an accent gradient fill, never
// narrower than 4 points, at the board's eased displayed progress.
#pragma once

#include <QWidget>

class OutreachProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit OutreachProgressBar(QWidget *parent = nullptr);

    void setProgress(double displayed);
    double progress() const { return m_progress; }
    int fillWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
};
