/*
 * Each check asks the platform on the calling thread, then queues the store and the signal on this
 * object's thread. The constructor starts both checks, so the getters return false until the event
 * loop has delivered the first answers.
 */
#include "services/infra/PermissionManager.h"

#include <QApplication>
#include <QFileDialog>
#include <QMetaObject>

PermissionManager &PermissionManager::shared()
{
    static PermissionManager *instance = new PermissionManager;
    return *instance;
}

PermissionManager::PermissionManager()
{
    checkAccessibilityPermission();
    checkFileAccessPermission();
}

void PermissionManager::checkAccessibilityPermission()
{
    const bool granted = Permissions::screenCaptureAvailable();
    // Queued even on the same thread, so a view that connects right after shared() still receives
    // the first answer.
    QMetaObject::invokeMethod(
        this,
        [this, granted] {
            m_accessibilityPermissionGranted = granted;
            Q_EMIT accessibilityPermissionGrantedChanged();
        },
        Qt::QueuedConnection);
}

void PermissionManager::checkFileAccessPermission()
{
    const bool granted = Permissions::downloadsFolderWritable();
    QMetaObject::invokeMethod(
        this,
        [this, granted] {
            m_fileAccessPermissionGranted = granted;
            Q_EMIT fileAccessPermissionGrantedChanged();
        },
        Qt::QueuedConnection);
}

void PermissionManager::requestDownloadsFolderAccess()
{
    auto *dialog = new QFileDialog(QApplication::activeWindow(), QStringLiteral("Please grant access to your Downloads folder"),
                                   Permissions::downloadsFolder());
    dialog->setObjectName(QStringLiteral("downloadsFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Emitted on cancel as well as accept. The chosen folder isn't read; the check simply runs
    // again.
    connect(dialog, &QFileDialog::finished, this, [this](int) { checkFileAccessPermission(); });
    // Returns without waiting for the user, so the dialog lives on the heap and deletes itself on
    // closing.
    dialog->open();
}
