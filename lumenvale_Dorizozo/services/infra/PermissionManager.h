// Finds out whether the application can do what its assistant and downloads need, publishes
// the answers for the views and lets the user point it at the Downloads folder again.
#pragma once

#include "platform/Permissions.h"

#include <QObject>

class PermissionManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool accessibilityPermissionGranted READ accessibilityPermissionGranted NOTIFY accessibilityPermissionGrantedChanged)
    Q_PROPERTY(bool fileAccessPermissionGranted READ fileAccessPermissionGranted NOTIFY fileAccessPermissionGrantedChanged)
public:
    static PermissionManager &shared();

    // On Linux this is whether screen capture and global hot keys work in this session.
    bool accessibilityPermissionGranted() const { return m_accessibilityPermissionGranted; }
    bool fileAccessPermissionGranted() const { return m_fileAccessPermissionGranted; }

    // Both publish their answer on the next turn of the event loop.
    void checkAccessibilityPermission();
    void checkFileAccessPermission();
    void requestDownloadsFolderAccess();

    QList<Permissions::Item> items() const { return Permissions::report(); }

Q_SIGNALS:
    void accessibilityPermissionGrantedChanged();
    void fileAccessPermissionGrantedChanged();

private:
    PermissionManager();

    bool m_accessibilityPermissionGranted = false;
    bool m_fileAccessPermissionGranted = false;
};
