// Keeps the founder's input away from the content of a window while a sheet lies over it, as a
// window-modal dialog would, but leaves the window's menu bar, its menus' shortcuts and its close
// button working: a quit is reached from behind any sheet. A press on the covered content brings
// the sheet forward. Lives as a child of the sheet, for as long as the sheet does.
#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

class CoveredWindowShield : public QObject
{
    Q_OBJECT
public:
    CoveredWindowShield(QWidget *covered, QWidget *sheet);
    ~CoveredWindowShield() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widget lies in the covered window, outside its menu bar.
    bool isCoveredContent(const QObject *receiver) const;
    // One of the covered window's menu commands has this shortcut.
    bool isMenuShortcut(const QKeyEvent *key) const;
    void bringSheetForward();

    QPointer<QWidget> m_covered;
    QPointer<QWidget> m_sheet;
};
