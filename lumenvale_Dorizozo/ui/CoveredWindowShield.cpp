/*
 * Filters events for the whole application and swallows input bound for widgets of the covered
 * window while the sheet is visible. Each event is first sorted by type, then by receiver;
 * whatever fails either test, such as a paint or close event, takes its normal course. Returning
 * true from the filter keeps an event from its widget.
 */
#include "ui/CoveredWindowShield.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

bool isPress(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return isPress(type);
    }
}

// Searches submenus depth first; a disabled action does not count, so its keys are withheld from
// the content like others.
bool hasShortcut(const QList<QAction *> &actions, const QKeySequence &pressed)
{
    for (const QAction *action : actions) {
        if (action->menu() && hasShortcut(action->menu()->actions(), pressed))
            return true;
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    }
    return false;
}

} // namespace

CoveredWindowShield::CoveredWindowShield(QWidget *covered, QWidget *sheet)
    : QObject(sheet)
    , m_covered(covered)
    , m_sheet(sheet)
{
    // Installed on the application because input goes straight to child widgets, which a filter on
    // the covered window alone would not see.
    qApp->installEventFilter(this);
}

CoveredWindowShield::~CoveredWindowShield()
{
    qApp->removeEventFilter(this);
}

bool CoveredWindowShield::isCoveredContent(const QObject *receiver) const
{
    // Non-widget receivers, such as the native window object, pass here; their input is stopped
    // once it reaches a widget.
    if (!m_covered || !m_sheet || !m_sheet->isVisible() || !receiver->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(receiver);
    if (widget->window() != m_covered)
        return false;
    for (const QWidget *inside = widget; inside; inside = inside->parentWidget()) {
        if (qobject_cast<const QMenuBar *>(inside))
            return false;
    }
    return true;
}

bool CoveredWindowShield::isMenuShortcut(const QKeyEvent *key) const
{
    // Relies on isCoveredContent having found m_covered non-null.
    const QMenuBar *menus = m_covered->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    return menus && hasShortcut(menus->actions(), QKeySequence(key->keyCombination()));
}

bool CoveredWindowShield::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!isInput(type) || !isCoveredContent(watched))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // A menu command's shortcut goes on to the menu; any other shortcut of the content is
        // taken here, and its key with it.
        if (isMenuShortcut(static_cast<QKeyEvent *>(event)))
            return false;
        // Accepting the override keeps Qt from firing the shortcut; the key press that follows is
        // then swallowed below.
        event->accept();
        return true;
    }
    if (isPress(type))
        bringSheetForward();
    return true;
}

void CoveredWindowShield::bringSheetForward()
{
    m_sheet->raise();
    m_sheet->activateWindow();
}
