#include "features/outreach/BoardMoveNotice.h"

#include "features/outreach/InvestorOutreachViewModel.h"
#include "ui/PillButton.h"

BoardMoveNotice::BoardMoveNotice(InvestorOutreachViewModel *viewModel, QWidget *parent)
    : NoticeStrip(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("boardMoveFailure"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    PillButton *dismiss = action(QStringLiteral("Dismiss"));
    dismiss->setObjectName(QStringLiteral("boardMoveFailureDismiss"));
    connect(dismiss, &QPushButton::clicked, viewModel, [viewModel] { viewModel->setMoveFailure({}); });
    connect(viewModel, &InvestorOutreachViewModel::moveFailureChanged, this, &BoardMoveNotice::refresh);
    refresh();
}

void BoardMoveNotice::refresh()
{
    setMessage(m_viewModel->moveFailure());
    setVisible(!m_viewModel->moveFailure().isEmpty());
}
