// The labelling panel's loading placeholder: the labelling layout in plain faint shapes, with a
// glow sweeping across the slide area every 1.5 s.
#pragma once

#include <QWidget>

class SlideLabelingSkeletonView : public QWidget
{
    Q_OBJECT
public:
    explicit SlideLabelingSkeletonView(QWidget *parent = nullptr);

    // The glow's horizontal scale: from 0.5 to 1.5 through each 1.5 s, then again from 0.5.
    static double shimmerScaleAt(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;
};
