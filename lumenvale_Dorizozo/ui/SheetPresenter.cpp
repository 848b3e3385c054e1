#include "ui/SheetPresenter.h"

#include "services/infra/PopupManager.h"
#include "ui/DoubleClickShield.h"
#include "ui/SheetBackdrop.h"
#include "ui/SheetDialog.h"
#include "ui/WindowTranslucency.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The sheet's dialog: asks the content's guard before a close by the user, tells it of a
// close from outside. A close event that the window system sends is the user's; one that the
// program sends (the popup registry) comes from outside.
class GuardedSheetDialog : public SheetDialog
{
public:
    using SheetDialog::SheetDialog;

    // The picture of the covered window that the dialog paints under its content. It stays the
    // dialog's own: in the palette it would reach every child that fills its background, and
    // each would paint the picture again from its own corner.
    void setWindowPicture(const QPixmap &picture)
    {
        m_windowPicture = picture;
        update();
    }

    void closeFromOutside()
    {
        if (guard())
            guard()->sheetClosingFromOutside();
        closeNow();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        SheetDialog::paintEvent(event);
        if (m_windowPicture.isNull())
            return;
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_windowPicture);
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (isClosingNow() || !isVisible() || event->spontaneous()) {
            QDialog::closeEvent(event);
            return;
        }
        closeFromOutside();
        event->accept();
    }

private:
    QPixmap m_windowPicture;
};

// What a covering sheet lies over: the window but its menu bar, which stays in reach (the
// window's Quit among its commands), in the window's coordinates.
QRect coveredArea(QWidget *window)
{
    auto *main = qobject_cast<QMainWindow *>(window);
    QWidget *central = main ? main->centralWidget() : nullptr;
    if (!central)
        return window->rect();
    return QRect(central->mapTo(window, QPoint(0, 0)), central->size());
}

// A sheet of its own opens at the size its content asks for, inside the screen's available area;
// Qt's first size would stop at two thirds of the screen and cut a larger content.
void openAtPreferredSize(QDialog *dialog, QWidget *window)
{
    QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const QSize wanted = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    dialog->resize(screen ? wanted.boundedTo(screen->availableGeometry().size()) : wanted);
}

} // namespace

SheetPresenter::SheetPresenter(QString popupId, QWidget *presenter, ContentFactory makeContent)
    : QObject(presenter)
    , m_popupId(std::move(popupId))
    , m_presenter(presenter)
    , m_makeContent(std::move(makeContent))
{
}

SheetPresenter::~SheetPresenter()
{
    delete m_dialog;
}

void SheetPresenter::setPresented(bool presented)
{
    if (presented == isPresented())
        return;
    if (presented)
        open();
    else
        static_cast<GuardedSheetDialog *>(m_dialog.data())->closeFromOutside();
}

void SheetPresenter::open()
{
    QWidget *window = m_presenter ? m_presenter->window() : nullptr;
    DoubleClickShield::watchPresses();
    auto *dialog = new GuardedSheetDialog(window);
    dialog->setObjectName(m_popupId);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *content = m_makeContent();
    layout->addWidget(m_cardOverWindow ? new SheetBackdrop(content) : content);
    if (auto *guard = dynamic_cast<SheetCloseGuard *>(content))
        dialog->setGuard(guard);
    if (m_coversWindow && window) {
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        WindowTranslucency::prepare(dialog);
        window->installEventFilter(this);
    } else {
        openAtPreferredSize(dialog, window);
    }
    connect(dialog, &QDialog::finished, this, &SheetPresenter::finish);
    m_dialog = dialog;
    followPresenterWindow(Follow::SizeAndPicture);
    PopupManager::shared().trackPopup(dialog, m_popupId);
    Q_EMIT presentedChanged(true);
    dialog->present();
}

void SheetPresenter::followPresenterWindow(Follow follow)
{
    if (!m_coversWindow || !m_dialog || !m_presenter)
        return;
    QWidget *window = m_presenter->window();
    // Without a compositor the sheet cannot let the window show through: it is opaque and
    // starts from a picture of the window, over which the content draws its backdrop. A move
    // keeps the picture as it is.
    const QRect covered = coveredArea(window);
    if (follow == Follow::SizeAndPicture && !m_dialog->testAttribute(Qt::WA_TranslucentBackground))
        static_cast<GuardedSheetDialog *>(m_dialog.data())->setWindowPicture(window->grab(covered));
    m_dialog->setGeometry(covered.translated(window->geometry().topLeft()));
}

bool SheetPresenter::eventFilter(QObject *watched, QEvent *event)
{
    if (m_presenter && watched == m_presenter->window()) {
        if (event->type() == QEvent::Resize)
            followPresenterWindow(Follow::SizeAndPicture);
        else if (event->type() == QEvent::Move)
            followPresenterWindow(Follow::PlaceOnly);
    }
    return QObject::eventFilter(watched, event);
}

void SheetPresenter::finish()
{
    if (!m_dialog)
        return;
    if (m_presenter)
        m_presenter->window()->removeEventFilter(this);
    m_dialog = nullptr;
    // The click that closed the sheet takes the rest of its double click with it: the window it
    // covered does not get it.
    DoubleClickShield::endDoubleClick();
    Q_EMIT presentedChanged(false);
}
