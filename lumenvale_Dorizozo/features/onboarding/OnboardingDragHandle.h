// An invisible strip of the onboarding card: pressing on it and dragging moves the window the
// sheet covers (the sheet follows it), or the card's own window outside a sheet.
#pragma once

#include <QPoint>
#include <QWidget>

class OnboardingDragHandle : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingDragHandle(QWidget *parent = nullptr);

    QWidget *movedWindow() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Set while the window system does not move the window itself.
    bool m_movingByHand = false;
    QPoint m_pressOffset;
};
