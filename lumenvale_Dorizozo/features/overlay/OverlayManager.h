// The root of the desktop overlay assistant, created at launch: the hot keys, the command-bar
// panel and the spare answer panel, kept for the life of the process.
#pragma once

#include <QObject>

class AIResponseWindow;
class ChatOverlayWindow;
class GlobalHotkeyService;

class OverlayManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOverlayVisible READ isOverlayVisible NOTIFY isOverlayVisibleChanged)

public:
    static OverlayManager &shared();

    bool isOverlayVisible() const { return m_isOverlayVisible; }

    GlobalHotkeyService &hotkeyService() const { return m_hotkeyService; }
    ChatOverlayWindow &overlayWindow() const { return m_overlayWindow; }
    AIResponseWindow &responseWindow() const { return m_responseWindow; }

Q_SIGNALS:
    void isOverlayVisibleChanged();

private:
    OverlayManager();
    void setOverlayVisible(bool visible);

    bool m_isOverlayVisible = false;
    GlobalHotkeyService &m_hotkeyService;
    ChatOverlayWindow &m_overlayWindow;
    AIResponseWindow &m_responseWindow;
};
