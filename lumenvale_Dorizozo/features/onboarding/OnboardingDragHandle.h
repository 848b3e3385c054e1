// An invisible strip of the frameless onboarding sheet: pressing on it and dragging moves the
// sheet's own window.
#pragma once

#include <QPoint>
#include <QWidget>

class OnboardingDragHandle : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingDragHandle(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Set while the window system does not move the window itself.
    bool m_movingByHand = false;
    QPoint m_pressOffset;
};
