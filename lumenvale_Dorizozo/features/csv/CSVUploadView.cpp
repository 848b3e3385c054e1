/*
 * Builds the CSV screen's widgets once and afterwards only redraws them from the controller and
 * its view model. User actions go to the controller; its signals, and those of the view model, the
 * run centre and the session, come back to the refresh methods, which read the current state
 * afresh instead of taking it from the signal. refreshLayout() is the full pass and the other
 * refresh methods cover one part each. Showing and hiding the widget starts and ends the
 * controller's work, and sheets open only in between.
 */
#include "features/csv/CSVUploadView.h"

#include "features/csv/BatchLimitPopupView.h"
#include "features/csv/CSVInvestorTableModel.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CsvFileDrop.h"
#include "features/csv/ProcessingSectionView.h"
#include "features/csv/TopButtonSectionView.h"
#include "features/csv/UploadInterfaceView.h"
#include "features/onboarding/OnboardingView.h"
#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "models/Palette.h"
#include "services/auth/AuthService.h"
#include "services/infra/ScreenSizeManager.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/ResearchFailures.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "ui/CardFrame.h"
#include "ui/ColumnSelectorPopupView.h"
#include "ui/DailyLimitWarningPopupView.h"
#include "ui/FileChooser.h"
#include "ui/Icons.h"
#include "ui/LoadingPopupView.h"
#include "ui/NoticeStrip.h"
#include "ui/PillButton.h"
#include "ui/PythonInstallationWarningView.h"
#include "ui/QuestionBox.h"
#include "ui/SheetPresenter.h"
#include "ui/TextStyle.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLocale>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

// The order matters: connectViewModel() and the two refreshes at the end use the strips, table,
// popups and sheets, so these must all exist by then.
CSVUploadView::CSVUploadView(SidebarSelection *selection, QWidget *parent)
    : QWidget(parent)
    , m_controller(new CSVUploadController(selection, this))
{
    setObjectName(QStringLiteral("csvUploadView"));
    setAcceptDrops(true);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // white set below would have no effect.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(0);

    auto *errorRow = new QVBoxLayout;
    errorRow->setContentsMargins(32, 0, 32, 8);
    errorRow->setSpacing(8);
    // Makes one hidden-or-shown notice row with an OK button. The strip is returned because each
    // caller connects that button to a different dismissal.
    const auto addStrip = [this, errorRow](const QString &name, const QString &dismissName) {
        auto *strip = new NoticeStrip(this);
        strip->setObjectName(name);
        strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        strip->action(QStringLiteral("OK"))->setObjectName(dismissName);
        errorRow->addWidget(strip);
        return strip;
    };
    m_errorStrip = addStrip(QStringLiteral("csvErrorAlert"), QStringLiteral("csvErrorDismissButton"));
    connect(m_errorStrip->action(QStringLiteral("OK")), &QPushButton::clicked, m_controller, &CSVUploadController::dismissError);
    m_importSummaryStrip = addStrip(QStringLiteral("csvImportSummary"), QStringLiteral("csvImportSummaryDismissButton"));
    connect(m_importSummaryStrip->action(QStringLiteral("OK")), &QPushButton::clicked, m_controller, &CSVUploadController::dismissImportSummary);
    // Its OK button is connected in connectViewModel(), since it dismisses the summary on the view
    // model directly and not through the controller.
    m_runSummaryStrip = addStrip(QStringLiteral("csvRunSummary"), QStringLiteral("csvRunSummaryDismissButton"));
    m_runSummaryStrip->setTone(NoticeStrip::Tone::Information);
    column->addLayout(errorRow);

    m_topButtons = new TopButtonSectionView(this);
    auto *topRow = new QVBoxLayout;
    // Takes off the room that the section's card keeps for its shadow (12 at the sides, 4 above,
    // 20 below). The left margin is 32 - 12 = 20, and the card's own 12 brings its visible edge
    // back to 32, in line with the strips above.
    topRow->setContentsMargins(32 - 12, 20 - 4, 32 - 12, 20 - 20);
    topRow->addWidget(m_topButtons);
    column->addLayout(topRow);
    // The flow is a coroutine and nobody waits for its task here; it watches for the controller's
    // end itself.
    connect(m_topButtons, &TopButtonSectionView::startResearchRequested, m_controller, [this] { m_controller->startResearchFlow(); });
    connect(m_topButtons, &TopButtonSectionView::selectFileRequested, this, &CSVUploadView::selectFile);

    m_uploadRow = new QWidget(this);
    auto *uploadLayout = new QHBoxLayout(m_uploadRow);
    uploadLayout->setContentsMargins(24, 0, 24, 24);
    m_uploadArea = new UploadInterfaceView(m_uploadRow);
    uploadLayout->addWidget(m_uploadArea, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    // The upload row and the working area both stretch with factor 1, but refreshLayout() shows
    // only one of them, which then takes all the height that is left.
    column->addWidget(m_uploadRow, 1);
    connect(m_uploadArea, &UploadInterfaceView::selectFileRequested, this, &CSVUploadView::selectFile);
    connect(m_uploadArea, &UploadInterfaceView::urlsDropped, m_controller, &CSVUploadController::handleDrop);

    m_workingArea = buildWorkingArea();
    column->addWidget(m_workingArea, 1);

    buildPopups();
    buildSheets();
    connectViewModel();
    refreshRows();
    // Also sets the first visibility of strips, popups and areas. Sheets stay closed at this
    // point, because the controller is not shown until showEvent().
    refreshLayout();
}

CSVUploadView::~CSVUploadView()
{
    // What the controller's end sets off (a run that lets its flag go) reaches no half-destroyed view.
    disconnect(&SessionServices::currentRuns(), nullptr, this, nullptr);
    disconnect(&m_controller->stateManager(), nullptr, this, nullptr);
    // The controller is a child of this widget and is deleted only after this body, so it can
    // still be used. If the hide event has already reported the leaving, this call does nothing.
    m_controller->handleDisappear();
}

QWidget *CSVUploadView::buildWorkingArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("csvWorkingArea"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(16);
    // Without a view model there is no processing section, and refreshLayout() tests the pointer
    // for that reason.
    if (CSVUploadViewModel *viewModel = m_controller->viewModel()) {
        m_processingSection = new ProcessingSectionView(*viewModel, area);
        layout->addWidget(m_processingSection);
    }

    m_queueLoading = TextStyle::label(ResearchQueueStore::loadingSentence, 13, QFont::Medium, Palette::steelGray(), area);
    m_queueLoading->setObjectName(QStringLiteral("csvQueueLoading"));
    m_queueLoading->setContentsMargins(20, 0, 20, 0);
    layout->addWidget(m_queueLoading);

    auto *tableCard = new CardFrame(area, Palette::pureWhite(), Palette::withOpacity(Palette::lightGray(), 0.1), 12);
    auto *tableLayout = new QVBoxLayout(tableCard);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    m_table = new CSVInvestorTableView(tableCard);
    tableLayout->addWidget(m_table);
    layout->addWidget(tableCard, 1);
    connect(m_table, &CSVInvestorTableView::deleteRequested, m_controller, &CSVUploadController::deleteInvestor);
    // A change in the recorded failures alters what rows show without altering the rows, so the
    // model is told separately. The lookup it then uses is set in refreshRows().
    connect(&ResearchFailures::shared(), &ResearchFailures::changed, m_table->tableModel(), &CSVInvestorTableModel::announceFailures);

    auto *divider = new QFrame(area);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::paleGray().name()));
    layout->addWidget(divider);
    layout->addWidget(buildFooter());
    return area;
}

QWidget *CSVUploadView::buildFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("csvFooter"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 12);

    auto *deleteAll = new QToolButton(footer);
    deleteAll->setObjectName(QStringLiteral("deleteAllInvestorsButton"));
    deleteAll->setAutoRaise(true);
    deleteAll->setCursor(Qt::PointingHandCursor);
    deleteAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QColor red = Palette::withOpacity(Palette::systemRed(), 0.8);
    deleteAll->setIcon(Icons::named(QStringLiteral("trash.circle.fill"), red));
    deleteAll->setIconSize({14, 14});
    deleteAll->setText(QStringLiteral("Delete all investors from this view"));
    deleteAll->setToolTip(QStringLiteral("Delete all investors currently shown in this table"));
    deleteAll->setFont(TextStyle::font(11));
    // The colours are written with their alpha, which the plain name() would drop: an opacity of
    // 0.8 is 204 of 255, so the red begins with "#cc".
    deleteAll->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; } QToolButton:disabled { color: %2; }")
                                 .arg(red.name(QColor::HexArgb), Palette::steelGray().name(QColor::HexArgb)));
    // Wrapped in a lambda because the method is a coroutine that may wait for an answer; its task
    // is not used here.
    connect(deleteAll, &QToolButton::clicked, this, [this] { deleteAllInvestors(); });
    row->addWidget(deleteAll);
    m_deleteAll = deleteAll;
    // This stretch and the one after the progress text share the free width, so the progress
    // stands between the button and the count.
    row->addStretch();

    m_progressText = TextStyle::label(QString(), 11, QFont::Normal, Palette::steelGray(), footer);
    m_progressText->setObjectName(QStringLiteral("csvFooterProgress"));
    row->addWidget(m_progressText);
    row->addStretch();
    m_countText = TextStyle::label(QString(), 11, QFont::Normal, Palette::steelGray(), footer);
    m_countText->setObjectName(QStringLiteral("csvFooterCount"));
    row->addWidget(m_countText);
    return footer;
}

void CSVUploadView::buildPopups()
{
    CSVUploadController *controller = m_controller;
    m_dailyLimitPopup = new DailyLimitWarningPopupView(
        this, [controller] { controller->stopForToday(); }, [controller] { controller->continueAfterDailyLimit(); });
    // The first callback is empty: that the warning has closed reaches the controller through
    // isPresentedChanged, connected below.
    m_pythonWarning = new PythonInstallationWarningView(
        this, [] {}, [controller] { controller->downloadPython(); }, [controller] { controller->recheckPython(); });
    m_loadingPopup = new LoadingPopupView(this);
    // The view model counts its cooldown down itself; the card shows it.
    QPointer<CSVUploadViewModel> viewModel = controller->viewModel();
    // The countdown is read through a weak pointer, so a popup that asks after the view model has
    // gone gets 0 seconds.
    m_batchLimitPopup = new BatchLimitPopupView(
        this, {[viewModel] { return viewModel ? viewModel->batchCooldownRemaining() : qint64(0); }, {}},
        [controller] { controller->stopAfterBatchLimit(); }, [controller] { controller->resumeAfterCooldown(); });

    // These two flags live in the controller, so a popup that closes itself must clear its flag,
    // or the next refreshPopups() would open it again. The flags of the two limit popups live in
    // the view model and change through their buttons' actions.
    connect(m_pythonWarning, &OverlayHost::isPresentedChanged, controller, &CSVUploadController::setShowPythonWarning);
    connect(m_loadingPopup, &OverlayHost::isPresentedChanged, controller, &CSVUploadController::setShowLoadingPopup);
}

void CSVUploadView::buildSheets()
{
    CSVUploadController *controller = m_controller;
    // The headers are read when the sheet's content is built, not when this view is, so each
    // opening can show the columns of the file just picked.
    m_columnSelectorSheet = new SheetPresenter(QStringLiteral("CSVUploadView_ColumnSelector"), this, [controller] {
        const QStringList headers = controller->viewModel() ? controller->viewModel()->csvHeaders() : QStringList();
        auto *chooser = new ColumnSelectorPopupView(
            headers, [controller](int column) { controller->handleColumnSelected(column); }, [controller] { controller->cancelColumnSelection(); });
        if (QPointer<CSVUploadViewModel> viewModel = controller->viewModel()) {
            // The chooser may outlive the view model, hence the weak pointer. A new code page goes
            // to the view model, which holds the pending file's headers and notice.
            chooser->setOnCodePageChosen([viewModel](const QString &codePage) {
                if (viewModel)
                    viewModel->setCsvCodePage(codePage);
            });
            chooser->showFileNotice(viewModel->csvFileNotice());
        }
        return chooser;
    });
    connect(m_columnSelectorSheet, &SheetPresenter::presentedChanged, controller, [controller](bool presented) {
        // Closed by the user (Escape, the window's close button): the same as "Cancel".
        if (!presented && controller->viewModel() && controller->viewModel()->showColumnSelectorPopup())
            controller->cancelColumnSelection();
    });

    m_onboardingSheet = new SheetPresenter(QStringLiteral("CSVUploadView_Onboarding"), this, [this] {
        auto *onboarding = new OnboardingView;
        // Only closes the sheet. What follows from closing is done in the presentedChanged handler
        // below, so it happens however the sheet was closed.
        connect(onboarding, &OnboardingView::dismissRequested, m_onboardingSheet, [this] { m_onboardingSheet->setPresented(false); });
        return onboarding;
    });
    m_onboardingSheet->setCardOverWindow(true);
    connect(m_onboardingSheet, &SheetPresenter::presentedChanged, controller, [controller](bool presented) {
        if (presented)
            return;
        // Without clearing the flag, the next refreshSheets() would open the onboarding again.
        if (controller->viewModel())
            controller->viewModel()->setShowOnboarding(false);
        ScreenSizeManager::shared().maximizeKeyWindow();
    });

    m_profileQuestionsSheet = new SheetPresenter(QStringLiteral("CSVUploadView_ProfileQuestions"), this, [this, controller] {
        // Finishing the questions clears the flag and starts the research; a mere dismissal closes
        // the sheet and starts nothing.
        auto *questions = new ProfileQuestionsView([controller] { controller->startAfterQuestionnaire(); });
        connect(questions, &ProfileQuestionsView::dismissRequested, m_profileQuestionsSheet, [this] { m_profileQuestionsSheet->setPresented(false); });
        return questions;
    });
    m_profileQuestionsSheet->setCardOverWindow(true);
    connect(m_profileQuestionsSheet, &SheetPresenter::presentedChanged, controller, [controller](bool presented) {
        if (presented)
            return;
        // Covers the dismissal. After a finished questionnaire the flag is already down and the
        // setter returns without a signal.
        controller->setShowProfileQuestions(false);
        ScreenSizeManager::shared().maximizeKeyWindow();
    });
}

// Connected once, to the view model the controller found in its constructor; the controller never
// changes to another one later. Signals that can change which area shows lead to refreshLayout(),
// narrower ones to the part they concern.
void CSVUploadView::connectViewModel()
{
    connect(m_controller, &CSVUploadController::flagsChanged, this, [this] {
        refreshPopups();
        refreshSheets();
    });
    // This and the run centre's signals below are all needed, because showsResearchRun() combines
    // the processing flag with the hold and the button state also depends on stopping.
    connect(&m_controller->stateManager(), &ProcessingStateManager::isProcessingChanged, this, &CSVUploadView::refreshLayout);
    RunCenter &runs = SessionServices::currentRuns();
    connect(&runs, &RunCenter::researchStopRequested, this, &CSVUploadView::refreshLayout);
    connect(&runs, &RunCenter::researchHeldChanged, this, &CSVUploadView::refreshLayout);
    // The footer shows the limits the run reads from the founder's profile, so a change saved in
    // the settings shows at once.
    connect(&SessionServices::currentSession(), &AuthService::currentProfileChanged, this, &CSVUploadView::refreshFooter);
    CSVUploadViewModel *viewModel = m_controller->viewModel();
    if (!viewModel)
        return;
    connect(viewModel, &CSVUploadViewModel::investorsChanged, this, &CSVUploadView::refreshLayout);
    connect(viewModel, &CSVUploadViewModel::queueLoadingChanged, this, &CSVUploadView::refreshLayout);
    connect(viewModel, &CSVUploadViewModel::combinedProfilesChanged, this, &CSVUploadView::refreshRows);
    connect(viewModel, &CSVUploadViewModel::countersChanged, this, &CSVUploadView::refreshFooter);
    connect(viewModel, &CSVUploadViewModel::errorChanged, this, &CSVUploadView::refreshError);
    connect(viewModel, &CSVUploadViewModel::importSummaryChanged, this, &CSVUploadView::refreshImportSummary);
    connect(viewModel, &CSVUploadViewModel::runSummaryChanged, this, &CSVUploadView::refreshRunSummary);
    connect(m_runSummaryStrip->action(QStringLiteral("OK")), &QPushButton::clicked, viewModel, &CSVUploadViewModel::dismissRunSummary);
    connect(viewModel, &CSVUploadViewModel::popupsChanged, this, &CSVUploadView::refreshPopups);
    // Connected after refreshPopups, and Qt calls slots in the order of their connection, so the
    // popup's state is up to date before its countdown is redrawn.
    connect(viewModel, &CSVUploadViewModel::popupsChanged, m_batchLimitPopup, &BatchLimitPopupView::refreshCountdown);
    connect(viewModel, &CSVUploadViewModel::importStateChanged, this, &CSVUploadView::refreshSheets);
    connect(viewModel, &CSVUploadViewModel::importStateChanged, this, &CSVUploadView::refreshImportControls);
}

void CSVUploadView::refreshLayout()
{
    const bool uploadArea = m_controller->showsUploadArea();
    m_uploadRow->setVisible(uploadArea);
    m_workingArea->setVisible(!uploadArea);
    m_topButtons->setVisible(m_controller->showsTopButtons());
    const bool processing = m_controller->showsResearchRun();
    // A stopped run is the run until its child has exited: no start meanwhile.
    const bool stopping = SessionServices::currentRuns().isResearchStopping();
    const bool loading = m_controller->isQueueLoading();
    // Several of these can be true at once, so the order decides: a run that is stopping may still
    // be held and must not read as Running, and a run hides the loading of the queue.
    m_topButtons->setRunState(stopping     ? TopButtonSectionView::RunState::Stopping
                              : processing ? TopButtonSectionView::RunState::Running
                              : loading    ? TopButtonSectionView::RunState::Loading
                                           : TopButtonSectionView::RunState::Idle);
    m_queueLoading->setVisible(loading);
    // While the queue is being read the list is not complete, so deleting all of it has to wait.
    m_deleteAll->setEnabled(!loading);
    if (m_processingSection)
        m_processingSection->setVisible(processing);
    // A run of another screen may have begun or ended since the last pass, so the source of the
    // footer's counts is checked again each time.
    followCountedRun();
    refreshFooter();
    refreshError();
    refreshImportSummary();
    refreshRunSummary();
    refreshPopups();
    refreshSheets();
    refreshImportControls();
}

// Asks first only when the list is longer than the table can show, when the user cannot see all
// that would go. With room for 12 rows, 12 investors are deleted at once and 13 bring up the
// question.
QCoro::Task<> CSVUploadView::deleteAllInvestors()
{
    QPointer<CSVUploadView> self(this);
    const qsizetype count = m_controller->viewModel() ? m_controller->viewModel()->investors().size() : 0;
    if (count > m_table->rowsOnScreen()) {
        QuestionBox::Question question;
        question.objectName = QStringLiteral("deleteAllInvestorsQuestion");
        question.title = QStringLiteral("Delete All Investors");
        // The fixed English locale groups the digits in keeping with the English text: 1234 reads
        // "1,234".
        question.text = QStringLiteral("Delete all %1 investors from this view?").arg(QLocale(QLocale::English).toString(count));
        question.informativeText = QStringLiteral("They leave the research queue and this list, and cannot be brought back. "
                                                  "Profiles already researched stay on your shortlist.");
        question.buttons = {{QStringLiteral("Delete All"), QMessageBox::DestructiveRole, QStringLiteral("deleteAllConfirmButton")},
                            {QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("deleteAllCancelButton")}};
        const std::optional<int> answer = co_await QuestionBox::ask(this, question);
        // The answer is the button's index, so 0 is "Delete All". Cancel gives 1 and a question
        // closed without a choice gives no value; both differ from 0 and delete nothing. The view
        // may have been destroyed while the question was open, so self is tested first.
        if (!self || answer != 0)
            co_return;
    }
    m_controller->deleteAllInvestors();
}

void CSVUploadView::refreshImportControls()
{
    const CSVUploadViewModel *viewModel = m_controller->viewModel();
    // One import at a time: the upload area, the add button and drops on the screen itself are
    // switched together, so no way in stays open during an import.
    const bool accepts = !viewModel || !viewModel->isImporting();
    m_uploadArea->setAcceptsFiles(accepts);
    m_topButtons->setAddEnabled(accepts);
    setAcceptDrops(accepts);
}

void CSVUploadView::refreshRows()
{
    CSVUploadViewModel *viewModel = m_controller->viewModel();
    if (!viewModel)
        return;
    m_table->setRows(viewModel->combinedProfiles());
    // The lookup reads failures live, so it is installed once per view model and not on each
    // change of rows. It holds the view model weakly and reports no failure once that is gone.
    if (m_failuresOf != viewModel) {
        m_failuresOf = viewModel;
        m_table->tableModel()->setFailureLookup([viewModel = QPointer<CSVUploadViewModel>(viewModel)](const QString &link) {
            return viewModel ? viewModel->researchFailureOf(link) : std::nullopt;
        });
    }
}

void CSVUploadView::followCountedRun()
{
    CSVUploadViewModel *counted = m_controller->countedViewModel();
    const CSVUploadViewModel *own = m_controller->viewModel();
    // The screen's own view model counts as null here, because connectViewModel() already listens
    // to it; a second connection would refresh the footer twice per change.
    CSVUploadViewModel *elsewhere = counted != own ? counted : nullptr;
    // Called on each layout pass, so an unchanged source must return here, or connections would
    // pile up.
    if (elsewhere == m_countedElsewhere)
        return;
    if (m_countedElsewhere)
        disconnect(m_countedElsewhere, &CSVUploadViewModel::countersChanged, this, &CSVUploadView::refreshFooter);
    // When a workflow run starts, its view model is stored and followed. When it ends, the counts
    // are this screen's again, the stored value becomes null and the connection above is dropped.
    m_countedElsewhere = elsewhere;
    if (elsewhere)
        connect(elsewhere, &CSVUploadViewModel::countersChanged, this, &CSVUploadView::refreshFooter);
}

void CSVUploadView::refreshFooter()
{
    m_progressText->setText(m_controller->footerProgressText());
    m_countText->setText(m_controller->footerCountText());
}

void CSVUploadView::refreshError()
{
    CSVUploadViewModel *viewModel = m_controller->viewModel();
    // Needs both the flag and a text: a raised flag with an empty message would show a blank
    // strip.
    const bool shown = viewModel && viewModel->showError() && !viewModel->errorMessage().isEmpty();
    m_errorStrip->setMessage(shown ? viewModel->errorMessage() : QString());
    m_errorStrip->setVisible(shown);
}

void CSVUploadView::refreshImportSummary()
{
    const CSVUploadViewModel *viewModel = m_controller->viewModel();
    const QString summary = viewModel ? viewModel->importSummary() : QString();
    m_importSummaryStrip->setMessage(summary);
    // The summary has no flag of its own; an empty text is what hides the strip, so dismissing
    // means clearing the text in the view model.
    m_importSummaryStrip->setVisible(!summary.isEmpty());
}

void CSVUploadView::refreshRunSummary()
{
    const CSVUploadViewModel *viewModel = m_controller->viewModel();
    const QString summary = viewModel ? viewModel->runSummary() : QString();
    m_runSummaryStrip->setMessage(summary);
    // Follows the same rule as the import summary: the strip shows exactly while there is a text.
    m_runSummaryStrip->setVisible(!summary.isEmpty());
}

// Copies the flags to the popups and never decides itself. A popup that reports the new state back
// finds the controller's flag already equal, so no further signal follows.
void CSVUploadView::refreshPopups()
{
    CSVUploadViewModel *viewModel = m_controller->viewModel();
    m_dailyLimitPopup->setPresented(viewModel && viewModel->showDailyLimitWarningPopup());
    m_pythonWarning->setPresented(m_controller->showPythonWarning());
    m_loadingPopup->setPresented(m_controller->showLoadingPopup());
    // After "Continue Anyway" the pause is before going on past the day's limit, not a batch's end.
    m_batchLimitPopup->setPastDailyLimit(viewModel && viewModel->continueProcessing());
    // Presented after setPastDailyLimit(), so the popup already knows which pause it stands for
    // when it appears.
    m_batchLimitPopup->setPresented(viewModel && viewModel->showBatchLimitPopup());
}

void CSVUploadView::refreshSheets()
{
    // Sheets open only while the screen is on screen; a hidden screen would leave them orphaned.
    if (!m_controller->isShown())
        return;
    CSVUploadViewModel *viewModel = m_controller->viewModel();
    // A flag raised while the screen was hidden is not lost: showEvent() refreshes again once the
    // controller is shown, and the sheet opens then.
    m_columnSelectorSheet->setPresented(viewModel && viewModel->showColumnSelectorPopup());
    m_onboardingSheet->setPresented(viewModel && viewModel->showOnboarding());
    m_profileQuestionsSheet->setPresented(m_controller->showProfileQuestions());
}

QFileDialog *CSVUploadView::fileDialog() const
{
    return m_fileDialog;
}

void CSVUploadView::selectFile()
{
    // A dialog that is still open is kept, so a second press opens no other one.
    if (m_fileDialog)
        return;
    // The dialog answers later, when the controller may be gone, so the callback holds it weakly.
    QPointer<CSVUploadController> controller = m_controller;
    m_fileDialog = FileChooser::open(this, QStringLiteral("Select CSV File"), QStringLiteral("CSV files (*.csv *.CSV)"), [controller](const QString &path) {
        // An empty path becomes an empty URL, which handleFileImport() takes as a cancelled
        // choice.
        if (controller)
            controller->handleFileImport(QUrl::fromLocalFile(path));
    });
    m_fileDialog->setObjectName(QStringLiteral("csvFileImporter"));
}

void CSVUploadView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. The screen was never left then, so nothing has to start again.
    if (event->spontaneous())
        return;
    // Must come before refreshLayout(), whose last steps open sheets only if the controller is
    // already shown.
    m_controller->handleAppear();
    refreshLayout();
}

void CSVUploadView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising the window hides it spontaneously; only leaving the detail area ends the run.
    if (!event->spontaneous())
        m_controller->handleDisappear();
}

void CSVUploadView::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting here is what makes Qt deliver the later drop. Any dragged URLs are taken, not just
    // CSV files, so that a wrong file gets an answer from the import instead of a silent refusal.
    if (CsvFileDrop::carriesUrls(event->mimeData()))
        event->acceptProposedAction();
}

void CSVUploadView::dropEvent(QDropEvent *event)
{
    if (!CsvFileDrop::carriesUrls(event->mimeData()))
        return;
    event->acceptProposedAction();
    // The whole list is handed over unfiltered; choosing a file from it is left to the view model.
    m_controller->handleDrop(event->mimeData()->urls());
}
