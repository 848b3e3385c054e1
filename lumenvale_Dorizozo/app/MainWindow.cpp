#include "app/MainWindow.h"

#include "models/Palette.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_host(new QWidget(this))
    , m_hostLayout(new QVBoxLayout(m_host))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Dorizozo"));
    setMinimumSize(minimumWindowSize);
    resize(1200, 800);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(background);

    m_host->setObjectName(QStringLiteral("rootHost"));
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_host);
    buildMenus();
}

void MainWindow::buildMenus()
{
    // The File menu offers no item that opens a second window.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    m_quitAction = file->addAction(QStringLiteral("&Quit"));
    m_quitAction->setObjectName(QStringLiteral("quitAction"));
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::quitRequested);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    m_toggleSidebarAction = view->addAction(QStringLiteral("Toggle Sidebar"));
    m_toggleSidebarAction->setObjectName(QStringLiteral("toggleSidebarAction"));
    m_toggleSidebarAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    m_toggleSidebarAction->setEnabled(false);
}

void MainWindow::setRoot(QWidget *root)
{
    if (m_root) {
        // Deleted later: the switch may come from a handler running inside the old root.
        m_hostLayout->removeWidget(m_root);
        m_root->hide();
        m_root->deleteLater();
    }
    m_root = root;
    m_hostLayout->addWidget(root);
    root->show();
    // Banners stay above whichever screen is the root.
    for (QObject *child : m_host->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget != root)
            widget->raise();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the only window quits, through the same orderly shutdown as the Quit command.
    event->ignore();
    Q_EMIT quitRequested();
}
