// An invisible 40 by 40 area in the settings window's header: pressing on it and dragging
// moves the main window, and the settings sheet follows.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class DragHandleView : public QWidget
{
    Q_OBJECT
public:
    explicit DragHandleView(QWidget *parent = nullptr);

    // The window the sheet lies on, or this view's own window outside a sheet.
    QWidget *movedWindow() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where the drag began, while the window system does not move the window itself.
    QPointer<QWidget> m_dragged;
    QPoint m_pressOffset;
};
