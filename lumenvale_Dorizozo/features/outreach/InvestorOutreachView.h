// "My Investor CRM": the founder's outreach board. Mode tabs and the control panel (start/stop
// and the run's progress) above the seven status columns, the warm-introduction popup and the
// investor's detail sheet. Draws its view model.
#pragma once

#include "features/outreach/OutreachBoardRecords.h"
#include "models/Investor.h"

#include <QWidget>

#include <optional>

class InvestorOutreachViewModel;
class LoadFailedView;
class OutreachModeTab;
class OutreachProgressBar;
class PillButton;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class SheetPresenter;
struct InvestorProfile;

class InvestorOutreachView : public QWidget
{
    Q_OBJECT
public:
    // Without a view model the screen makes its own over the shared bridge and progress.
    explicit InvestorOutreachView(InvestorOutreachViewModel *viewModel = nullptr, QWidget *parent = nullptr);

    InvestorOutreachViewModel *viewModel() const { return m_viewModel; }
    OutreachType selectedOutreachType() const { return m_selectedOutreachType; }
    // The investor whose detail sheet is open, if any.
    const std::optional<Investor> &selectedInvestor() const { return m_selectedInvestor; }

    void selectOutreachType(OutreachType type);
    void startOrStop();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTabs();
    QWidget *buildControlPanel();
    QWidget *buildEmptyGuide();
    QWidget *buildBoard();
    void bindSheets();
    void refreshContent();
    void refreshControls();
    void refreshProgress();
    void openInvestor(const InvestorProfile &investor);
    void runAppearSequence();

    InvestorOutreachViewModel *m_viewModel;
    OutreachType m_selectedOutreachType = OutreachType::Cold;
    std::optional<Investor> m_selectedInvestor;

    QWidget *m_header = nullptr;
    OutreachModeTab *m_coldTab = nullptr;
    OutreachModeTab *m_warmTab = nullptr;
    QFrame *m_panel = nullptr;
    PillButton *m_actionButton = nullptr;
    QWidget *m_progressSection = nullptr;
    OutreachProgressBar *m_progressBar = nullptr;
    QLabel *m_progressMessage = nullptr;
    QLabel *m_progressPercent = nullptr;
    QLabel *m_runOutcome = nullptr;
    QPushButton *m_mutualsButton = nullptr;
    QStackedWidget *m_content = nullptr;
    LoadFailedView *m_loadFailed = nullptr;
    SheetPresenter *m_popupSheet = nullptr;
};
