// The "My Investor Shortlist" screen: a header card (search, "Add Investors", the research
// queue's controls), the table area (loading, the table, or the error card) and the count line,
// with the processing-queue, add-investors, link-entry and column-chooser popups and the
// investor detail sheet.
#pragma once

#include "features/shortlist/ShortlistRows.h"
#include "models/Investor.h"
#include "ui/OverlayHost.h"
#include "ui/NavigationPresence.h"

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>


class InvestorTableImports;
class InvestorTableList;
class ShortlistTableModel;
class InvestorTableViewModel;
class NoticeStrip;
class OverlayHost;
class PillButton;
class ProcessingQueueManager;
class PulseEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QueuedInvestorNames;

class InvestorTableView : public QWidget
{
    Q_OBJECT
public:
    explicit InvestorTableView(QWidget *parent = nullptr);
    ~InvestorTableView() override;

    InvestorTableViewModel *viewModel() const { return m_viewModel; }
    ProcessingQueueManager *processingQueue() const { return m_processingQueue; }
    InvestorTableImports *imports() const { return m_imports; }
    InvestorTableList *table() const { return m_table; }
    const QList<Investor> &filteredInvestors() const { return m_filteredInvestors; }
    QString searchQuery() const;
    void setSearchQuery(const QString &query);

    // The overlays, while shown.
    OverlayHost *processingQueuePopup() const { return m_processingQueuePopup; }
    OverlayHost *addInvestorsTriagePopup() const { return m_triagePopup; }
    OverlayHost *manualLinkedInEntryPopup() const { return m_manualEntryPopup; }
    OverlayHost *columnSelector() const { return m_columnSelector; }
    QFileDialog *fileImporter() const { return m_fileImporter; }

    void showProcessingQueuePopup();
    void showAddInvestorsTriagePopup();
    void showManualLinkedInEntryPopup();
    void showFileImporter();
    void requestResearchStart();
    void requestRerun();
    void stopResearch();
    void handleFileImport(const QUrl &fileURL);
    void openInvestor(const Investor &investor);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *headerCard();
    QWidget *searchField();
    QWidget *tableArea();
    QWidget *errorCard();
    QWidget *footer();
    void connectModel();
    // Works out the rows for the inputs now (on a worker for a long shortlist) and shows them.
    void refreshRows();
    QCoro::Task<> workOutRowsInBackground(quint64 generation, ShortlistInputs inputs);
    void showRows(ShortlistRows rows);
    void refreshTableArea();
    // The footer's line: the count of the rows shown, or of those read while a load goes on.
    void refreshFooter();
    void refreshQueueControls();
    // The header while the research queue is read.
    void showQueueLoading();
    void showQueueOutcome();
    // The day's limit halted the queue's batch: the founder chooses to stop or go on.
    void presentDailyLimitPopup();
    void followResearchPulse(bool shown);
    void presentColumnSelector(bool shown);
    void handleAppear();
    void handleDisappear();
    QCoro::Task<> initialLoad(int appearance);
    void reload();

    InvestorTableViewModel *m_viewModel;
    ProcessingQueueManager *m_processingQueue;
    InvestorTableImports *m_imports;
    QueuedInvestorNames *m_names;
    ShortlistTableModel *m_model;
    QList<Investor> m_filteredInvestors;
    // The rows there are to show before the search and the score threshold.
    qsizetype m_listedInvestors = 0;
    // What the inputs shown last gave; the refresh whose rows are worked out now.
    ShortlistRows m_shownRows;
    quint64 m_rowsGeneration = 0;
    int m_appearance = 0;
    NavigationPresence m_presence;

    QLineEdit *m_search = nullptr;
    QToolButton *m_clearSearch = nullptr;
    PillButton *m_addInvestors = nullptr;
    QWidget *m_queueControls = nullptr;
    QPushButton *m_queueStatus = nullptr;
    QLabel *m_queueStatusIcon = nullptr;
    QWidget *m_queueSpinner = nullptr;
    QLabel *m_queueStatusText = nullptr;
    PillButton *m_stop = nullptr;
    PillButton *m_researchQueued = nullptr;
    PulseEffect *m_researchPulse = nullptr;
    bool m_researchPulseStarted = false;
    NoticeStrip *m_notice = nullptr;
    QString m_shownQueueOutcome;
    // The notice says how the last queue run ended (rather than an import).
    bool m_noticeShowsQueueOutcome = false;
    QPointer<OverlayHost> m_dailyLimitPopup;
    QStackedWidget *m_area = nullptr;
    InvestorTableList *m_table = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_footerText = nullptr;
    QWidget *m_footerDivider = nullptr;

    QPointer<OverlayHost> m_processingQueuePopup;
    QPointer<OverlayHost> m_triagePopup;
    QPointer<OverlayHost> m_manualEntryPopup;
    QPointer<OverlayHost> m_columnSelector;
    QPointer<QFileDialog> m_fileImporter;
};
