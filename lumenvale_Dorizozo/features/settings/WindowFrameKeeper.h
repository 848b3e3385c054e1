// Keeps the key window's frame in ScreenSizeManager under "ProfileView" while the settings
// window is shown: on showing, on every move or resize of a top-level window, and on hiding,
// so that the sheets opened from it can put the window back where it was last.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class WindowFrameKeeper : public QObject
{
    Q_OBJECT
public:
    static inline const QString frameKey = QStringLiteral("ProfileView");

    explicit WindowFrameKeeper(QObject *parent = nullptr);
    ~WindowFrameKeeper() override;

    void start();
    void stop();
    bool isKeeping() const { return m_keeping; }

    // Prints the message followed by the window's frame.
    static void printFrameLine(const QString &message, const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void storeKeyWindowFrame(const QString &message);

    bool m_keeping = false;
};
