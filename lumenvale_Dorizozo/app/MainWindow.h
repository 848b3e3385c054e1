// The application's one window: its menus, the root screen (sign-in or main window content)
// and the layer above it where the update banners lie.
#pragma once

#include <QMainWindow>

class QAction;
class QVBoxLayout;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{800, 600};

    explicit MainWindow(QWidget *parent = nullptr);

    // Replaces the root screen; the previous one is destroyed with its state.
    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }
    // Banners are laid over the root, at the top edge of this layer.
    QWidget *overlayHost() const { return m_host; }
    QAction *quitAction() const { return m_quitAction; }
    QAction *toggleSidebarAction() const { return m_toggleSidebarAction; }

Q_SIGNALS:
    // The user asked to quit (menu, shortcut or the window's close button).
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();

    QWidget *m_host;
    QVBoxLayout *m_hostLayout;
    QWidget *m_root = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_toggleSidebarAction = nullptr;
};
