/*
 * A left press first asks the platform to move the window; where that is declined, the view moves
 * it by hand until the button is released.
 */
#include "features/onboarding/OnboardingDragHandle.h"

#include <QMouseEvent>
#include <QWindow>

OnboardingDragHandle::OnboardingDragHandle(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

QWidget *OnboardingDragHandle::movedWindow() const
{
    QWidget *sheet = window();
    return sheet->parentWidget() ? sheet->parentWidget()->window() : sheet;
}

void OnboardingDragHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWindow *handle = movedWindow()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_movingByHand = true;
    // The distance from the window's corner to the cursor: a press at (500, 300) on a window at
    // (400, 250) stores (100, 50), which keeps the grabbed point under the cursor.
    m_pressOffset = event->globalPosition().toPoint() - movedWindow()->pos();
}

void OnboardingDragHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (m_movingByHand)
        movedWindow()->move(event->globalPosition().toPoint() - m_pressOffset);
}

void OnboardingDragHandle::mouseReleaseEvent(QMouseEvent *)
{
    m_movingByHand = false;
}
