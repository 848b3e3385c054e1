#include "ui/CentredOverWindow.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

void centre(QWidget *dialog)
{
    QWidget *parent = dialog->parentWidget();
    if (!parent)
        return;
    dialog->move(CentredOverWindow::framePosition(dialog, parent->window()));
}

// Places the dialog as it shows, and once more when its frame is known: the first showing
// learns the window manager's frame only after it is mapped.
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
        if (watched == m_dialog && event->type() == QEvent::Show) {
            m_dialog->adjustSize();
            centre(m_dialog);
            QTimer::singleShot(0, this, [dialog = m_dialog] {
                if (dialog && dialog->isVisible())
                    centre(dialog);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_dialog;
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
