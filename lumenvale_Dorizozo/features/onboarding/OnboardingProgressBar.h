// The onboarding's thin progress indicator: a rounded track with an orange fill that grows to
// a third of 720 pixels per completed step, and "N% Complete" under it.
#pragma once

#include <QWidget>

class QLabel;
class QVariantAnimation;

class OnboardingProgressBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr double fullFillWidth = 720;

    explicit OnboardingProgressBar(QWidget *parent = nullptr);

    // Completed steps, 0 to 3; the fill moves to its new length with an animation.
    void setValue(int value);
    int value() const { return m_value; }
    // 0, 33, 66 or 100.
    static int percentage(int value);
    double fillWidth() const { return m_fillWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = -1;
    double m_fillWidth = 0;
    QLabel *m_label;
    QVariantAnimation *m_animation;
};
