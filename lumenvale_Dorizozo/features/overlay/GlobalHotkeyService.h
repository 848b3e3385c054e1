// The assistant's two system-wide hot keys: the ask key (setting DORIZOZO_HOTKEY_ASK, by
// default Meta+Shift+A) shows the command bar, the clear key (DORIZOZO_HOTKEY_CLEAR, by default
// Meta+R) clears it and is held only while the bar is on screen, so it takes no key from other
// programs otherwise. Outside an X11 session nothing is grabbed and one line says why.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class GlobalHotkeys;

class GlobalHotkeyService : public QObject
{
    Q_OBJECT
public:
    enum HotkeyId { AskHotkey = 1, ClearHotkey = 2 };

    static inline const QString defaultAskSequence = QStringLiteral("Meta+Shift+A");
    static inline const QString defaultClearSequence = QStringLiteral("Meta+R");

    // What a press does; empty members show the command bar and post "ClearAIResponse".
    struct Actions
    {
        std::function<void()> ask;
        std::function<void()> clear;
    };

    static GlobalHotkeyService &shared();

    // Grabs through `hotkeys` (owned from here on), or through the session's display when it
    // is null and the session is X11.
    explicit GlobalHotkeyService(GlobalHotkeys *hotkeys = nullptr, Actions actions = {}, QObject *parent = nullptr);

    QString askSequence() const;
    QString clearSequence() const;
    bool isAvailable() const { return m_hotkeys != nullptr; }
    // The ask key as the desktop writes it ("Meta+Shift+A"), or empty while it is not held.
    QString askKeyText() const;
    // Why the hot keys cannot work here, or empty.
    QString unavailableReason() const { return m_unavailableReason; }

    // Holds the clear key while the command bar is shown and lets go of it when hidden.
    void setCommandBarShown(bool shown);

private:
    void registerAskHotkey();
    void handleActivation(int id);
    bool grab(HotkeyId id, const QString &sequence, const QString &label);

    GlobalHotkeys *m_hotkeys = nullptr;
    Actions m_actions;
    QString m_unavailableReason;
};
