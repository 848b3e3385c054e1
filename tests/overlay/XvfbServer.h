// A private X server for tests that need real X11 grabs: Xvfb on a display number it picks
// itself, stopped with the object. Tests skip when it cannot start.
#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

class XvfbServer
{
public:
    explicit XvfbServer(QSize screen = QSize(1024, 768));
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // ":N", or empty when the server did not start.
    QString display() const { return m_display; }
    QString failure() const { return m_failure; }

private:
    QProcess m_process;
    QString m_display;
    QString m_failure;
};
