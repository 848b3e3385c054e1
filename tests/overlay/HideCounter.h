// Counts the hide events of one window, to tell whether a panel blinked.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

class HideCounter : public QObject
{
public:
    explicit HideCounter(QWidget *window)
    {
        window->installEventFilter(this);
    }

    int hides() const { return m_hides; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++m_hides;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_hides = 0;
};
