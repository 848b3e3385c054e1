// The board's line about a card move that did not happen: why, and what to do next, until the
// next move works or the founder dismisses it.
#pragma once

#include "ui/NoticeStrip.h"

class InvestorOutreachViewModel;

class BoardMoveNotice : public NoticeStrip
{
    Q_OBJECT
public:
    explicit BoardMoveNotice(InvestorOutreachViewModel *viewModel, QWidget *parent = nullptr);

private:
    void refresh();

    InvestorOutreachViewModel *m_viewModel;
};
