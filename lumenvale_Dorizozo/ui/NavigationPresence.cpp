/*
 * Both calls flip one shared flag, so their true answers alternate: first an appearance, then a
 * disappearance, and so on.
 */
#include "ui/NavigationPresence.h"

#include <QHideEvent>
#include <QShowEvent>

bool NavigationPresence::appears(const QShowEvent *event)
{
    if (event->spontaneous() || m_shown)
        return false;
    m_shown = true;
    return true;
}

bool NavigationPresence::disappears(const QHideEvent *event)
{
    if (event->spontaneous() || !m_shown)
        return false;
    m_shown = false;
    return true;
}
