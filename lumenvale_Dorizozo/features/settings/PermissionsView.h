// The permissions sheet of the settings window: whether screen capture with hot keys and the
// Downloads folder are available, with a "Grant Permission" button for each one that is not.
#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

class PermissionRowView : public QWidget
{
    Q_OBJECT
public:
    PermissionRowView(const QString &title, const QString &description, bool isGranted, std::function<void()> action, QWidget *parent = nullptr);
};

class PermissionsView : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsView(QWidget *parent = nullptr);

private:
    void rebuildRows();
    void showAccessibilityDetail();
    void dismiss();

    QVBoxLayout *m_rows;
};
