// The onboarding's thin progress indicator: a rounded track with an orange fill that covers the
// completed share of the track, and "N% Complete" under it; fill and label read the same share.
#pragma once

#include <QRectF>
#include <QWidget>

class QLabel;
class QVariantAnimation;

class OnboardingProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingProgressBar(QWidget *parent = nullptr);

    // Completed steps, 0 to 3; the fill moves to its new length with an animation.
    void setValue(int value);
    int value() const { return m_value; }
    // The completed share of the onboarding, 0 to 1, the one source of the fill and the label.
    static double share(int value);
    // 0, 33, 66 or 100: the share in whole percent, truncated.
    static int percentage(int value);
    // The fill's length now: the share the animation has reached times the track's width.
    double fillWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = -1;
    QRectF trackRect() const;

    double m_shownShare = 0;
    QLabel *m_label;
    QVariantAnimation *m_animation;
};
