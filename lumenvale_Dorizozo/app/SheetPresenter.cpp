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
    delete m_dialog;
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
    PopupManager::shared().trackPopup(dialog, m_popupId);
    Q_EMIT presentedChanged(true);
    dialog->open();
}

void SheetPresenter::finish()
{
    if (!m_dialog)
        return;
    m_dialog = nullptr;
    Q_EMIT presentedChanged(false);
}
