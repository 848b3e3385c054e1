#include "ui/CentredOverWindow.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

namespace {

// The window manager's frame around the dialog, as far as it is known yet.
QMargins frameOf(const QWidget *dialog)
{
    const QRect frame = dialog->frameGeometry();
    const QRect area = dialog->geometry();
    return {area.left() - frame.left(), area.top() - frame.top(), frame.right() - area.right(), frame.bottom() - area.bottom()};
}

// Places the dialog as it shows, and again whenever its size or the window manager's frame
// around it turns out other than what it was placed with: a first showing learns the frame only
// once the window manager has framed it, which a busy machine does well after the showing. A
// move by the founder keeps both, so the dialog stays where it was taken.
class Centring : public QObject
{
public:
    explicit Centring(QWidget *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show) {
            m_dialog->adjustSize();
            centre();
            QTimer::singleShot(0, this, [this] {
                if (m_dialog && m_dialog->isVisible())
                    centre();
            });
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            centreIfReshaped();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void centre()
    {
        QWidget *parent = m_dialog->parentWidget();
        if (!parent)
            return;
        m_placedFrame = frameOf(m_dialog);
        m_placedSize = m_dialog->size();
        m_dialog->move(CentredOverWindow::framePosition(m_dialog, parent->window()));
    }

    void centreIfReshaped()
    {
        if (m_dialog && m_dialog->isVisible() && (frameOf(m_dialog) != m_placedFrame || m_dialog->size() != m_placedSize))
            centre();
    }

    QPointer<QWidget> m_dialog;
    QMargins m_placedFrame;
    QSize m_placedSize;
};

} // namespace

namespace CentredOverWindow {

void keep(QWidget *dialog)
{
    new Centring(dialog);
}

QPoint framePosition(const QWidget *dialog, const QWidget *window)
{
    const QRect frame = dialog->frameGeometry();
    const QPoint contentOffset = dialog->geometry().topLeft() - frame.topLeft();
    const QPoint middle = window->geometry().center();
    // The dialog's own area, not its frame, is centred, as a sheet's card is in the window's area.
    return middle - QPoint(dialog->width() / 2, dialog->height() / 2) - contentOffset;
}

} // namespace CentredOverWindow
