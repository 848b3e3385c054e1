/*
 * Turns system-wide key presses into actions of the assistant. The constructor settles whether hot
 * keys can work at all, and from then on a null m_hotkeys is the one sign that they cannot. The
 * ask key is grabbed once, during construction, while the clear key comes and goes with
 * setCommandBarShown(). Presses of both arrive in handleActivation(), which queues the matching
 * action.
 */
#include "features/overlay/GlobalHotkeyService.h"

#include "features/overlay/ChatOverlayWindow.h"
#include "platform/AppSettings.h"
#include "platform/GlobalHotkeys.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "services/ai/AiConsole.h"

#include <QKeySequence>
#include <QMetaObject>

namespace {

void printHotkeyLine(const QString &line)
{
    AiConsole::printLine(line);
}

// A setting that is missing or holds only blanks gives the fallback. It is read on each call, so a
// changed clear key applies the next time it is grabbed.
QString settingOr(const QString &key, const QString &fallback)
{
    const QString value = AppSettings::shared().value(key).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

GlobalHotkeyService &GlobalHotkeyService::shared()
{
    // Created on first use and never deleted, so no destructor runs during program exit.
    static GlobalHotkeyService *instance = new GlobalHotkeyService;
    return *instance;
}

GlobalHotkeyService::GlobalHotkeyService(GlobalHotkeys *hotkeys, Actions actions, QObject *parent)
    : QObject(parent)
    , m_hotkeys(hotkeys)
    , m_actions(std::move(actions))
{
    if (!m_actions.ask)
        m_actions.ask = [] { ChatOverlayWindow::shared().show(true); };
    if (!m_actions.clear)
        m_actions.clear = [] { NotificationCenter::shared().post(QStringLiteral("ClearAIResponse")); };
    if (!m_hotkeys) {
        m_unavailableReason = Permissions::x11SessionProblem();
        if (m_unavailableReason.isEmpty())
            m_hotkeys = new GlobalHotkeys(QString(), this);
    } else {
        m_hotkeys->setParent(this);
    }
    // Covers both a passed-in object and one made above. Deleting an unconnected one keeps "not
    // null" equal to "usable".
    if (m_hotkeys && !m_hotkeys->isConnected()) {
        m_unavailableReason = QStringLiteral("no X11 display can be opened");
        delete m_hotkeys;
        m_hotkeys = nullptr;
    }
    if (!m_hotkeys) {
        printHotkeyLine(QStringLiteral("⚠️ GlobalHotkeyService: Global hot keys and screen capture need an X11 session; unavailable because ")
                        + m_unavailableReason);
        return;
    }
    connect(m_hotkeys, &GlobalHotkeys::activated, this, &GlobalHotkeyService::handleActivation);
    registerAskHotkey();
}

QString GlobalHotkeyService::askSequence() const
{
    return settingOr(AppSettings::HotkeyAsk, defaultAskSequence);
}

QString GlobalHotkeyService::clearSequence() const
{
    return settingOr(AppSettings::HotkeyClear, defaultClearSequence);
}

QString GlobalHotkeyService::askKeyText() const
{
    if (!m_hotkeys || !m_hotkeys->isGrabbed(AskHotkey))
        return {};
    return QKeySequence::fromString(askSequence(), QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

// Needs a non-null m_hotkeys; both callers run only after that has been established. A failure is
// printed and leaves the service running.
bool GlobalHotkeyService::grab(HotkeyId id, const QString &sequence, const QString &label)
{
    QString problem;
    if (m_hotkeys->grab(id, sequence, &problem) != GlobalHotkeys::Outcome::Grabbed) {
        printHotkeyLine(QStringLiteral("Failed to register %1: %2").arg(label, problem));
        return false;
    }
    return true;
}

void GlobalHotkeyService::registerAskHotkey()
{
    if (grab(AskHotkey, askSequence(), QStringLiteral("global hotkey")))
        printHotkeyLine(QStringLiteral("✅ Global hotkey registered: ") + askSequence());
}

void GlobalHotkeyService::setCommandBarShown(bool shown)
{
    if (!m_hotkeys)
        return;
    if (!shown) {
        m_hotkeys->release(ClearHotkey);
        return;
    }
    // The isGrabbed() test makes repeated calls with true harmless, and a grab that failed is
    // tried again at the next showing.
    if (!m_hotkeys->isGrabbed(ClearHotkey) && grab(ClearHotkey, clearSequence(), QStringLiteral("clear response hotkey")))
        printHotkeyLine(QStringLiteral("✅ Clear response hotkey registered: ") + clearSequence());
}

void GlobalHotkeyService::handleActivation(int id)
{
    // The press arrives while the display connection is being read: act on the next turn.
    std::function<void()> action;
    if (id == ClearHotkey)
        action = m_actions.clear;
    else if (id == AskHotkey)
        action = m_actions.ask;
    // An unknown id leaves the action empty and is ignored. With this object as context, a queued
    // action is dropped if the service is destroyed first.
    if (action)
        QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
}
