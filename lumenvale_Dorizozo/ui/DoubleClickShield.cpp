#include "ui/DoubleClickShield.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

#include <optional>
#include <utility>

namespace {

// Sees every event of the application first: it notes each press a widget gets and swallows the
// presses that belong to a double click already ended. Only events of the window system count:
// a program's own synthetic events pass.
class PressWatcher : public QObject
{
public:
    static PressWatcher &instance()
    {
        static QPointer<PressWatcher> watcher;
        if (!watcher) {
            watcher = new PressWatcher(qApp);
            qApp->installEventFilter(watcher);
        }
        return *watcher;
    }

    void endDoubleClick() { m_shielding = m_lastPress.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
            return false;
        if (!event->spontaneous() || !watched->isWidgetType())
            return false;
        if (type == QEvent::MouseButtonRelease)
            return std::exchange(m_swallowRelease, false);
        return notePress(*static_cast<QMouseEvent *>(event));
    }

private:
    struct Press
    {
        quint64 timestamp = 0;
        QPointF globalPosition;
        Qt::MouseButton button = Qt::NoButton;
    };

    using QObject::QObject;

    bool sameDoubleClick(const QMouseEvent &event) const
    {
        const QStyleHints *hints = QGuiApplication::styleHints();
        const quint64 interval = static_cast<quint64>(hints->mouseDoubleClickInterval());
        return event.button() == m_lastPress->button && event.timestamp() >= m_lastPress->timestamp
            && event.timestamp() - m_lastPress->timestamp < interval
            && (event.globalPosition() - m_lastPress->globalPosition).manhattanLength() <= hints->mouseDoubleClickDistance();
    }

    bool notePress(const QMouseEvent &event)
    {
        if (m_shielding && sameDoubleClick(event)) {
            m_swallowRelease = true;
            return true;
        }
        m_shielding = false;
        // A press that a widget passes on to its parent comes here again, with the same time.
        if (event.type() == QEvent::MouseButtonPress)
            m_lastPress = Press{event.timestamp(), event.globalPosition(), event.button()};
        return false;
    }

    std::optional<Press> m_lastPress;
    bool m_shielding = false;
    bool m_swallowRelease = false;
};

} // namespace

namespace DoubleClickShield {

void watchPresses()
{
    PressWatcher::instance();
}

void endDoubleClick()
{
    PressWatcher::instance().endDoubleClick();
}

void guard(QAbstractButton *button)
{
    watchPresses();
    QObject::connect(button, &QAbstractButton::clicked, button, [] { endDoubleClick(); });
}

} // namespace DoubleClickShield
