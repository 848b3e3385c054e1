// The warm-introduction summary: the founder's mutual connections with marks for an
// introduction, and the button that sends the introduction requests. Draws its view model.
#pragma once

#include <QWidget>

class InvestorOutreachViewModel;
class PillButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class WarmIntroSummaryViewModel;

class WarmIntroSummaryPopupView : public QWidget
{
    Q_OBJECT
public:
    explicit WarmIntroSummaryPopupView(InvestorOutreachViewModel *board, QWidget *parent = nullptr);

    WarmIntroSummaryViewModel *viewModel() const { return m_viewModel; }

Q_SIGNALS:
    void dismissRequested();

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void refresh();
    void rebuildRows();

    WarmIntroSummaryViewModel *m_viewModel;
    QLabel *m_countLine;
    QStackedWidget *m_listArea;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    PillButton *m_confirm;
};
