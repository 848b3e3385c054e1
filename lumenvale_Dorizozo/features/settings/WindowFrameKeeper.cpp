/*
 * Stores the active window's frame once in start(), once in stop(), and in between whenever an
 * application-wide event filter sees a top-level widget move or resize. m_keeping records whether
 * the filter is installed, so a repeated start() or stop() does nothing. The destructor takes the
 * filter off but stores nothing.
 */
#include "features/settings/WindowFrameKeeper.h"

#include "services/infra/ConsoleLine.h"
#include "services/infra/ScreenSizeManager.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

WindowFrameKeeper::WindowFrameKeeper(QObject *parent)
    : QObject(parent)
{
}

WindowFrameKeeper::~WindowFrameKeeper()
{
    if (m_keeping)
        qApp->removeEventFilter(this);
}

void WindowFrameKeeper::printFrameLine(const QString &message, const QWidget *window)
{
    const QRect frame = window->geometry();
    printConsoleLine(message + QStringLiteral("(%1, %2, %3, %4)").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
}

// Without an active window nothing is printed or saved. An empty message skips the printing alone.
void WindowFrameKeeper::storeKeyWindowFrame(const QString &message)
{
    const QWidget *key = QApplication::activeWindow();
    if (!key)
        return;
    if (!message.isEmpty())
        printFrameLine(message, key);
    ScreenSizeManager::shared().saveWindowFrame(frameKey);
}

void WindowFrameKeeper::start()
{
    if (m_keeping)
        return;
    m_keeping = true;
    storeKeyWindowFrame(QStringLiteral("📏 ProfileView appeared - Window position: "));
    qApp->installEventFilter(this);
}

void WindowFrameKeeper::stop()
{
    if (!m_keeping)
        return;
    m_keeping = false;
    qApp->removeEventFilter(this);
    storeKeyWindowFrame(QStringLiteral("📏 ProfileView disappeared - Window position: "));
}

bool WindowFrameKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize) {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        // The filter sits on qApp and so receives events of objects throughout the application;
        // this test drops the moves and resizes of child widgets inside a window.
        if (widget && widget->isWindow())
            storeKeyWindowFrame(type == QEvent::Move ? QStringLiteral("📏 Window moved - Saving updated position: ")
                                                     : QStringLiteral("📏 Window resized - Saving updated position: "));
    }
    return QObject::eventFilter(watched, event);
}
