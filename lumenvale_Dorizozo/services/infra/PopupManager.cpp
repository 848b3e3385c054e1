/*
 * Keeps a table of open popups by id, each with an action that closes it, so that all can be
 * closed in one call. Callers register by hand or hand over a widget, whose watcher registers it
 * on show and unregisters it on hide or destruction. Closing everything announces the result and
 * holds a flag for a while to ignore repeated requests.
 */
#include "services/infra/PopupManager.h"

#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Follows one tracked widget's visibility; lives as the widget's child.
class PopupVisibilityWatcher : public QObject
{
public:
    PopupVisibilityWatcher(QWidget *popup, QString id)
        : QObject(popup)
        , m_popup(popup)
        , m_id(std::move(id))
    {
        popup->installEventFilter(this);
        // A popup that is already visible sends no Show event for this filter to see, so it is
        // registered here.
        if (popup->isVisible())
            registerNow();
    }

    ~PopupVisibilityWatcher() override
    {
        // Covers a popup destroyed while still registered, whose entry would otherwise stay in the
        // table.
        if (m_registered)
            PopupManager::shared().unregisterPopup(m_id);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_popup) {
            if (event->type() == QEvent::Show && !m_registered)
                registerNow();
            else if (event->type() == QEvent::Hide && m_registered) {
                // Cleared before unregistering, so the destructor doesn't unregister the same id
                // again.
                m_registered = false;
                PopupManager::shared().unregisterPopup(m_id);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void registerNow()
    {
        m_registered = true;
        QPointer<QWidget> popup = m_popup;
        // The table may hold this action longer than the widget lives, so it captures a guarded
        // pointer, which turns null on destruction, and not the watcher.
        PopupManager::shared().registerPopup(m_id, [popup] {
            if (popup)
                popup->close();
        });
    }

    QPointer<QWidget> m_popup;
    QString m_id;
    bool m_registered = false;
};

} // namespace

PopupRegistration::PopupRegistration(QString id, std::function<void()> closeAction)
    : m_id(std::move(id))
    , m_closeAction(std::move(closeAction))
{
}

void PopupRegistration::close()
{
    if (m_closeAction)
        m_closeAction();
}

PopupManager &PopupManager::shared()
{
    // Never deleted, so watchers destroyed late during shutdown can still unregister.
    static PopupManager *instance = new PopupManager;
    return *instance;
}

PopupManager::PopupManager()
{
    printConsoleLine(QStringLiteral("🎭 PopupManager: Initialized"));
}

QSharedPointer<PopupRegistration> PopupManager::registerPopup(const QString &id, std::function<void()> closeAction)
{
    auto registration = QSharedPointer<PopupRegistration>::create(id, std::move(closeAction));
    // An id already in the table has its registration replaced, and the total stays the same.
    m_registeredPopups.insert(id, registration);
    printConsoleLine(QStringLiteral("🎭 PopupManager: Registered popup '%1' (Total: %2)").arg(id).arg(m_registeredPopups.size()));
    Q_EMIT registeredPopupsChanged();
    return registration;
}

void PopupManager::unregisterPopup(const QString &id)
{
    const bool removed = m_registeredPopups.remove(id) > 0;
    printConsoleLine(QStringLiteral("🎭 PopupManager: Unregistered popup '%1' (Total: %2)").arg(id).arg(m_registeredPopups.size()));
    if (removed)
        Q_EMIT registeredPopupsChanged();
}

void PopupManager::closeAllPopups(const QString &reason)
{
    if (m_isClosingAllPopups) {
        printConsoleLine(QStringLiteral("🎭 PopupManager: Already closing all popups, skipping"));
        return;
    }
    setClosingAllPopups(true);
    const int count = int(m_registeredPopups.size());
    printConsoleLine(QStringLiteral("🎭 PopupManager: Closing all %1 popups - Reason: %2").arg(count).arg(reason));
    // Closing a tracked widget hides it, and its watcher then removes the entry from
    // m_registeredPopups. Looping over a copy keeps the iterator valid, and its shared pointers
    // keep each registration alive during close().
    const auto snapshot = m_registeredPopups;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        printConsoleLine(QStringLiteral("🎭 PopupManager: Closing popup '%1'").arg(it.key()));
        it.value()->close();
    }
    // Drops entries whose close action didn't unregister them, such as those with no action.
    m_registeredPopups.clear();
    Q_EMIT registeredPopupsChanged();
    NotificationCenter::shared().post(AllPopupsClosed, {{QStringLiteral("reason"), reason}, {QStringLiteral("count"), count}});
    printConsoleLine(QStringLiteral("🎭 PopupManager: Successfully closed %1 popups").arg(count));
    // The flag outlasts the loop by a scaled second, during which further calls return early.
    QTimer::singleShot(DelayScale::scaledMs(1000), this, [this] { setClosingAllPopups(false); });
}

void PopupManager::trackPopup(QWidget *popup, const QString &id)
{
    // The popup owns its watcher as a child, so nothing needs to be kept or deleted here.
    if (popup)
        new PopupVisibilityWatcher(popup, id);
}

void PopupManager::setClosingAllPopups(bool closing)
{
    m_isClosingAllPopups = closing;
    Q_EMIT isClosingAllPopupsChanged();
}
