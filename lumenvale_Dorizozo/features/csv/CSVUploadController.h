// The CSV screen's flows, without a window: it finds or creates the research view model, turns
// picked and dropped files into imports, runs the checks before a research start (Python, the
// four profile answers), answers the limit popups and sends the main
// window to the shortlist when a run has ended. The screen draws its flags and calls its actions.
#pragma once

#include "models/Profile.h"
#include "services/research/CSVUploadViewModel.h"
#include "platform/SystemLog.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ProcessingStateManager;
class SidebarSelection;

class CSVUploadController : public QObject
{
    Q_OBJECT
public:
    using PythonCheck = std::function<QCoro::Task<bool>()>;

    static inline const QString shortlistName = QStringLiteral("My Investor Shortlist");
    // Said when the founder's profile answers could not be read at a start.
    static QString profileCheckFailedSentence();
    static constexpr int shortlistSwitchDelayMs = 1000;

    // Reuses the first live registered view model, else creates one that it owns; either way
    // the window's selection becomes the view model's.
    explicit CSVUploadController(SidebarSelection *selection, QObject *parent = nullptr);
    ~CSVUploadController() override;

    CSVUploadViewModel *viewModel() const { return m_viewModel.data(); }
    bool ownsViewModel() const { return m_ownsViewModel; }
    ProcessingStateManager &stateManager() const;
    void setPythonCheck(PythonCheck check) { m_pythonCheck = std::move(check); }

    bool showProfileQuestions() const { return m_showProfileQuestions; }
    void setShowProfileQuestions(bool show);
    bool showLoadingPopup() const { return m_showLoadingPopup; }
    void setShowLoadingPopup(bool show);
    bool showPythonWarning() const { return m_showPythonWarning; }
    void setShowPythonWarning(bool show);

    // A research run goes on, whichever screen started it, from its start to its end: a run
    // made of parts, between two of them, too.
    bool showsResearchRun() const;
    // Which of the screen's three layouts shows.
    bool showsUploadArea() const;
    bool showsTopButtons() const;
    // While the research queue is read: the list shows it is loading, and nothing acts on it.
    bool isQueueLoading() const;

    // Entering and leaving the main window's detail area.
    void handleAppear();
    void handleDisappear();
    bool isShown() const { return m_isShown; }

    // Imports: a picked file (an empty URL when the picker was cancelled), dropped URLs (the
    // first local .csv file only), the chosen column, and letting go of the pending file.
    void handleFileImport(const QUrl &file);
    bool handleDrop(const QList<QUrl> &urls);
    void handleColumnSelected(int column);
    void cancelColumnSelection();
    void deleteInvestor(const QString &linkedinLink);
    void deleteAllInvestors();
    void dismissError();
    void dismissImportSummary();

    // "Current Batch: 3/50  |  Daily Progress: 12/100" and "N LinkedIn profiles found".
    QString footerProgressText() const;
    // The view model whose counts the footer shows: this screen's, unless the research run the
    // screen shows is another screen's (the workflow's step two, a shortlist batch).
    CSVUploadViewModel *countedViewModel() const;
    QString footerCountText() const;
    static std::pair<qint64, qint64> footerLimits(const std::optional<Profile> &profile);

    // The research start: Python, the profile answers, then the run. The scripts read a local
    // LinkedIn source folder and open no browser, so no warning about closing one stands before it.
    QCoro::Task<> startResearchFlow();
    void runPreparedResearchStart();
    void startAfterQuestionnaire();
    void downloadPython();
    QCoro::Task<> recheckPython();

    // The limit popups' choices and the end of a run.
    void stopForToday();
    void continueAfterDailyLimit();
    void stopAfterBatchLimit();
    void resumeAfterCooldown();
    void navigateToShortlist();
    void switchToShortlist();
    void handlePhaseChange(const QString &phase);

Q_SIGNALS:
    void flagsChanged();

private:
    void findOrCreateViewModel();
    void setupObservers();
    void removeObservers();
    void watchPhase();
    QCoro::Task<> runAppearanceTasks();
    void startPipelineRun();
    void abandonResearchStart();
    // The checks before a start show the research as starting; a start that does not happen
    // takes that back, unless a run (of any screen) holds the research and shows its own.
    void settleIdleProgress();
    QCoro::Task<std::optional<bool>> profileQuestionsAnswered(QUuid profileId);

    Logger m_logger;
    QPointer<SidebarSelection> m_selection;
    QPointer<CSVUploadViewModel> m_viewModel;
    bool m_ownsViewModel = false;
    PythonCheck m_pythonCheck;
    bool m_isShown = false;

    bool m_showProfileQuestions = false;
    bool m_showLoadingPopup = false;
    bool m_showPythonWarning = false;

    std::optional<int> m_environmentObserver;
    std::optional<int> m_processingStartObserver;
    QString m_lastPhase;
};
