// The permissions sheet of the settings window: whether screen capture with hot keys and the
// Downloads folder are available, with a "Grant Permission" button for each one that is not;
// the button is disabled where the application cannot grant the permission itself.
#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

class PermissionRowView : public QWidget
{
    Q_OBJECT
public:
    // An empty action: nothing this application does can grant the permission.
    PermissionRowView(const QString &title, const QString &description, bool isGranted, std::function<void()> action, QWidget *parent = nullptr);
};

class PermissionsView : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsView(QWidget *parent = nullptr);

private:
    void rebuildRows();
    void dismiss();

    QVBoxLayout *m_rows;
};
