// One editable outreach message that exists on one channel: the LinkedIn connection request or,
// for investors without enrichment data, the LinkedIn cold outreach.
#pragma once

#include <QWidget>

class InvestorDetailViewModel;
class MessageEditorBox;

class MessageTemplateRow : public QWidget
{
    Q_OBJECT
public:
    enum class MessageType { connectionRequest, coldOutreach };

    MessageTemplateRow(const QString &title, MessageType messageType, InvestorDetailViewModel *viewModel, QWidget *parent = nullptr);

private:
    MessageEditorBox *m_box;
};
