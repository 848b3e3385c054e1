// "My Investor Longlist": the founder brings in a CSV file of LinkedIn links (picked or dropped),
// chooses the link column, sees the imported investors with their research, starts research and
// follows it through the limit popups. It draws; CSVUploadController decides.
#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

class BatchLimitPopupView;
class CSVInvestorTableView;
class CSVUploadController;
class CSVUploadViewModel;
class DailyLimitWarningPopupView;
class LoadingPopupView;
class NoticeStrip;
class ProcessingSectionView;
class PythonInstallationWarningView;
class QFileDialog;
class QLabel;
class SheetPresenter;
class SidebarSelection;
class TopButtonSectionView;
class UploadInterfaceView;

class CSVUploadView : public QWidget
{
    Q_OBJECT
public:
    explicit CSVUploadView(SidebarSelection *selection, QWidget *parent = nullptr);
    ~CSVUploadView() override;

    CSVUploadController *controller() const { return m_controller; }
    // The file importer, while it is open.
    QFileDialog *fileDialog() const;

public Q_SLOTS:
    void selectFile();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *buildWorkingArea();
    QWidget *buildFooter();
    void buildPopups();
    void buildSheets();
    void connectViewModel();
    void refreshLayout();
    // "Delete all investors from this view": a removal of more than the table shows at once asks
    // first, naming how many go.
    QCoro::Task<> deleteAllInvestors();
    void refreshRows();
    // The footer follows the counts of the run it shows, also one another screen started.
    void followCountedRun();
    void refreshFooter();
    void refreshError();
    void refreshImportSummary();
    // What the last stopped run did, until dismissed or the next start.
    void refreshRunSummary();
    void refreshPopups();
    void refreshSheets();
    // The file pickers and the drop area are off while a file is read.
    void refreshImportControls();

    CSVUploadController *m_controller;
    NoticeStrip *m_errorStrip = nullptr;
    NoticeStrip *m_importSummaryStrip = nullptr;
    NoticeStrip *m_runSummaryStrip = nullptr;
    TopButtonSectionView *m_topButtons = nullptr;
    UploadInterfaceView *m_uploadArea = nullptr;
    QWidget *m_uploadRow = nullptr;
    QWidget *m_workingArea = nullptr;
    ProcessingSectionView *m_processingSection = nullptr;
    CSVInvestorTableView *m_table = nullptr;
    // The view model whose research failures the table's rows show.
    QPointer<CSVUploadViewModel> m_failuresOf;
    // Another screen's run whose counts the footer shows, followed while it is.
    QPointer<CSVUploadViewModel> m_countedElsewhere;
    QLabel *m_queueLoading = nullptr;
    QWidget *m_deleteAll = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_countText = nullptr;

    DailyLimitWarningPopupView *m_dailyLimitPopup = nullptr;
    PythonInstallationWarningView *m_pythonWarning = nullptr;
    LoadingPopupView *m_loadingPopup = nullptr;
    BatchLimitPopupView *m_batchLimitPopup = nullptr;

    SheetPresenter *m_columnSelectorSheet = nullptr;
    SheetPresenter *m_onboardingSheet = nullptr;
    SheetPresenter *m_profileQuestionsSheet = nullptr;
    QPointer<QFileDialog> m_fileDialog;
};
