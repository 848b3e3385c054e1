#include "app/SheetPresenter.h"

#include "services/infra/PopupManager.h"

#include <QDialog>
#include <QVBoxLayout>

SheetPresenter::SheetPresenter(QString popupId, QWidget *presenter, ContentFactory makeContent)
    : QObject(presenter)
    , m_popupId(std::move(popupId))
    , m_presenter(presenter)
    , m_makeContent(std::move(makeContent))
{
}

SheetPresenter::~SheetPresenter()
{
    if (m_dialog) {
        PopupManager::shared().unregisterPopup(m_popupId);
        delete m_dialog;
    }
}

void SheetPresenter::setPresented(bool presented)
{
    if (presented == isPresented())
        return;
    if (presented)
        open();
    else
        m_dialog->reject();
}

void SheetPresenter::open()
{
    auto *dialog = new QDialog(m_presenter ? m_presenter->window() : nullptr);
    dialog->setObjectName(m_popupId);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_makeContent());
    connect(dialog, &QDialog::finished, this, &SheetPresenter::finish);
    m_dialog = dialog;
    PopupManager::shared().registerPopup(m_popupId, [self = QPointer<SheetPresenter>(this)] {
        if (self)
            self->setPresented(false);
    });
    Q_EMIT presentedChanged(true);
    dialog->open();
}

void SheetPresenter::finish()
{
    if (!m_dialog)
        return;
    m_dialog = nullptr;
    PopupManager::shared().unregisterPopup(m_popupId);
    Q_EMIT presentedChanged(false);
}
