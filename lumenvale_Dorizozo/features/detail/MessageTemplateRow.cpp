/*
 * Binds one message column to an editor box: the text and its later changes flow from the view
 * model into the box, and saves go back to the same column.
 */
#include "features/detail/MessageTemplateRow.h"

#include "features/detail/InvestorDetailViewModel.h"
#include "features/detail/MessageEditorBox.h"

#include <QVBoxLayout>

MessageTemplateRow::MessageTemplateRow(const QString &title, MessageType messageType, InvestorDetailViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("messageRow"));
    const MessageColumn column = messageType == MessageType::connectionRequest ? MessageColumn::ConnectionRequest : MessageColumn::LinkedInCold;
    QPointer<InvestorDetailViewModel> model = viewModel;
    m_box = new MessageEditorBox(title, [model, column](QString text) { return model->saveMessage(column, std::move(text)); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    // The order matters: the box takes the shown text as the base of a resumed edit, and looks for
    // held typing at the place given last.
    m_box->setShownText(viewModel->message(column));
    m_box->holdTypingAt(viewModel->messagePlace(column, title));
    m_box->resumeHeldEdit();
    connect(viewModel, &InvestorDetailViewModel::messageChanged, this, [this, column](MessageColumn changed, const QString &text) {
        if (changed == column)
            m_box->setShownText(text);
    });
}
