/*
 * Puts the shortlist screen together and keeps it in step with the view model, the research queue
 * and the imports. Their signals arrive in connectModel and end in a few refresh methods, each of
 * which reads the current state afresh instead of relying on what the signal carried. Rows take
 * the longest path: refreshRows works them out at once or on a worker, and showRows hands them to
 * the table. Two counters, m_rowsGeneration and m_appearance, let work that finishes late notice
 * that it has been overtaken. Popups are made on demand and delete themselves once closed.
 */
#include "features/shortlist/InvestorTableView.h"

#include "features/detail/InvestorDetailView.h"
#include "features/shortlist/AddInvestorsTriagePopupView.h"
#include "features/shortlist/InvestorTableDelegate.h"
#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableImports.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ManualLinkedInEntryPopupView.h"
#include "features/shortlist/ProcessingQueuePopupView.h"
#include "features/shortlist/QueuedInvestorNames.h"
#include "features/shortlist/ShortlistFiltering.h"
#include "features/shortlist/ShortlistStates.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "models/Palette.h"
#include "platform/BackgroundRelease.h"
#include "platform/BulkWorkPool.h"
#include "platform/NotificationCenter.h"
#include "platform/WorkerResult.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "ui/ColumnSelectorPopupView.h"
#include "ui/DailyLimitWarningPopupView.h"
#include "ui/DoubleClickShield.h"
#include "ui/FileChooser.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/NoticeStrip.h"
#include "ui/PillButton.h"
#include "ui/PulseEffect.h"
#include "ui/ResearchRunLine.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A BrowserLogUpdate notification whose log contains this text makes the screen reload its
// investors; see handleAppear.
const QString shortlistRedirectMarker = QStringLiteral("PROGRESS:REDIRECT:INVESTOR_TABLE");

// Gives the header's buttons one height, radius and text colour, with the fill left to the caller.
// The style is returned by value, so a caller can go on to change its own copy, as the research
// button does with its font.
PillButton::Style shortlistHeaderButtonStyle(const QColor &fill)
{
    PillButton::Style style = PillButton::small();
    style.fill = fill;
    style.text = Palette::inkBlack();
    style.fontPixelSize = 12;
    style.height = 40;
    style.cornerRadius = 18;
    return style;
}

// An overlay that is still on screen; one that closed may wait for its deletion.
bool isShown(const OverlayHost *overlay)
{
    return overlay && overlay->isPresented();
}

// For labels laid inside a button: without the attribute a label could take the mouse events
// itself, and a press on the text or icon would not reach the button's clicked signal.
QLabel *transparentLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// m_imports receives the view model and the queue by reference, so both must exist before it. C++
// initialises members in the order in which the class declares them, not in the order of this
// list, so that declaration order has to be kept.
InvestorTableView::InvestorTableView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new InvestorTableViewModel(this))
    , m_processingQueue(new ProcessingQueueManager(ResearchQueueStore::shared(), this))
    , m_imports(new InvestorTableImports(*m_viewModel, *m_processingQueue, ResearchQueueStore::shared(), this))
    , m_names(new QueuedInvestorNames(this))
    , m_model(new ShortlistTableModel(this))
{
    setObjectName(QStringLiteral("InvestorTableView"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::lightGray());
    setPalette(background);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(0);
    auto *headerRow = new QVBoxLayout;
    headerRow->setContentsMargins(32, 20, 32, 20);
    headerRow->addWidget(headerCard());
    column->addLayout(headerRow);
    // A run another screen started shows here with its Stop; the header shows the shortlist's own.
    column->addWidget(new ResearchRunLine(RunFlow::Shortlist, this));
    m_notice = new NoticeStrip(this);
    m_notice->setObjectName(QStringLiteral("shortlistImportNotice"));
    m_notice->setVisible(false);
    // Dismissing hides the strip and nothing else. m_shownQueueOutcome keeps its text, so further
    // state changes with the same outcome do not bring the line back.
    connect(m_notice->action(QStringLiteral("Dismiss")), &QPushButton::clicked, m_notice, &QWidget::hide);
    auto *noticeRow = new QVBoxLayout;
    noticeRow->setContentsMargins(32, 0, 32, 8);
    noticeRow->addWidget(m_notice);
    column->addLayout(noticeRow);
    column->addWidget(tableArea(), 1);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::lightGray().name()));
    column->addWidget(divider);
    column->addWidget(footer());
    // Comes after the widgets are built, because it connects to the table's delegate and header
    // row and to the search field. The refreshes that follow fill in the state that was there
    // before the signals were connected.
    connectModel();
    refreshQueueControls();
    refreshRows();
    refreshTableArea();
    // How the run that brought the founder here ended shows from the first picture.
    showQueueOutcome();
}

InvestorTableView::~InvestorTableView()
{
    // handleDisappear removes the observers as well, but a view destroyed while on screen does not
    // reach it: by the time the QWidget destructor hides the widget, this class's hideEvent is no
    // longer called. The observers capture this and must not outlive it.
    NotificationCenter::shared().removeObservers(this);
}

QWidget *InvestorTableView::headerCard()
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("shortlistHeaderCard"));
    // HexArgb writes the colour as #AARRGGBB and so keeps the 15 percent opacity. Plain name()
    // would drop the alpha and turn the tint into solid orange; it is enough for the border, which
    // is written without transparency.
    card->setStyleSheet(QStringLiteral("QFrame#shortlistHeaderCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 #FFFFFF);"
                                       " border: 1px solid %2; border-radius: 16px; }")
                            .arg(Palette::withOpacity(Palette::accentOrange(), 0.15).name(QColor::HexArgb), Palette::coolGray().name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(32 + 24, 24, 32 + 24, 24);
    row->setSpacing(12);
    row->addWidget(searchField(), 1);

    m_addInvestors = new PillButton(QStringLiteral("Add Investors"), shortlistHeaderButtonStyle(Palette::accentOrange()), card);
    m_addInvestors->setObjectName(QStringLiteral("addInvestorsButton"));
    m_addInvestors->setIconName(QStringLiteral("plus.circle.fill"));
    m_addInvestors->setToolTip(QStringLiteral("Add investors via CSV upload or manual LinkedIn links"));
    connect(m_addInvestors, &QPushButton::clicked, this, &InvestorTableView::showAddInvestorsTriagePopup);
    row->addWidget(m_addInvestors);

    // The status button, Stop and the start button share this container, so refreshQueueControls
    // can hide the group in one call and still switch its members one by one.
    m_queueControls = new QWidget(card);
    auto *controls = new QHBoxLayout(m_queueControls);
    // Room for the start button's swell, which is drawn beyond the button.
    controls->setContentsMargins(0, 1, 6, 1);
    controls->setSpacing(12);
    m_queueStatus = new QPushButton(m_queueControls);
    m_queueStatus->setObjectName(QStringLiteral("queueStatusButton"));
    m_queueStatus->setToolTip(QStringLiteral("Click to view and manage processing queue"));
    m_queueStatus->setFixedHeight(40);
    m_queueStatus->setCursor(Qt::PointingHandCursor);
    // The alpha runs from 0 to 255 here, so 102 is 40 percent black.
    m_queueStatus->setStyleSheet(QStringLiteral("QPushButton#queueStatusButton { background: rgba(0, 0, 0, 102); border: 1px solid %1; border-radius: 18px; }")
                                     .arg(Palette::silverGray().name()));
    // The button has no text or icon of its own; spinner, icon, text and chevron sit in a layout
    // inside it. Its width therefore has to be set by hand whenever the text changes, as
    // refreshQueueControls and showQueueLoading do.
    auto *status = new QHBoxLayout(m_queueStatus);
    status->setContentsMargins(12, 8, 12, 8);
    status->setSpacing(8);
    m_queueSpinner = new Spinner(m_queueStatus, 16);
    m_queueSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    status->addWidget(m_queueSpinner);
    m_queueStatusIcon = transparentLabel(m_queueStatus);
    status->addWidget(m_queueStatusIcon);
    m_queueStatusText = transparentLabel(m_queueStatus);
    m_queueStatusText->setObjectName(QStringLiteral("queueStatusText"));
    TextStyle::apply(m_queueStatusText, 12, QFont::DemiBold, Palette::inkBlack());
    status->addWidget(m_queueStatusText);
    QLabel *chevron = transparentLabel(m_queueStatus);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.right"), QSize(10, 10), Palette::steelGray()));
    status->addWidget(chevron);
    connect(m_queueStatus, &QPushButton::clicked, this, &InvestorTableView::showProcessingQueuePopup);
    controls->addWidget(m_queueStatus);

    m_stop = new PillButton(QStringLiteral("Stop"), shortlistHeaderButtonStyle(Palette::withOpacity(Palette::systemRed(), 0.9)), m_queueControls);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_stop->setIconName(QStringLiteral("pause.fill"));
    m_stop->setToolTip(QStringLiteral("Stop processing"));
    connect(m_stop, &QPushButton::clicked, this, &InvestorTableView::stopResearch);
    controls->addWidget(m_stop);
    PillButton::Style research = shortlistHeaderButtonStyle(Palette::accentOrange());
    research.fontPixelSize = 14;
    research.weight = QFont::Medium;
    m_researchQueued = new PillButton(QStringLiteral("Research Queued Investors"), research, m_queueControls);
    m_researchQueued->setObjectName(QStringLiteral("researchQueuedButton"));
    m_researchQueued->setIconName(QStringLiteral("Agent_icon"));
    m_researchQueued->setToolTip(QStringLiteral("Start processing pending investors"));
    // The Stop takes the start's place: a double click starts and no more.
    DoubleClickShield::guard(m_researchQueued);
    connect(m_researchQueued, &QPushButton::clicked, this, &InvestorTableView::requestResearchStart);
    // Just attached here; followResearchPulse decides when it runs, together with the button's
    // visibility.
    m_researchPulse = new PulseEffect(m_researchQueued);
    controls->addWidget(m_researchQueued);
    row->addWidget(m_queueControls);
    return card;
}

QWidget *InvestorTableView::searchField()
{
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("shortlistSearchBox"));
    box->setFixedHeight(44);
    box->setStyleSheet(QStringLiteral("QFrame#shortlistSearchBox { background: #FFFFFF; border: 1px solid %1; border-radius: 12px; }")
                           .arg(Palette::silverGray().name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto *glass = new QLabel(box);
    glass->setPixmap(Icons::pixmap(QStringLiteral("magnifyingglass"), QSize(16, 16), Palette::inkBlack()));
    row->addWidget(glass);
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("shortlistSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search investors by name or reason..."));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; font-size: 13px; }").arg(Palette::inkBlack().name()));
    row->addWidget(m_search, 1);
    m_clearSearch = new QToolButton(box);
    m_clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->setIcon(Icons::named(QStringLiteral("xmark.circle.fill"), Palette::steelGray()));
    m_clearSearch->setIconSize(QSize(16, 16));
    m_clearSearch->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    m_clearSearch->setVisible(false);
    // Clearing the field fires textChanged, so the handler below hides this button again and
    // brings the rows back without further code here.
    connect(m_clearSearch, &QToolButton::clicked, m_search, &QLineEdit::clear);
    row->addWidget(m_clearSearch);
    // textChanged also fires for text set by code, so setSearchQuery takes the same path as
    // typing. The event carries the length of the query and not its words; typing "abc" one letter
    // at a time logs 1, 2 and 3.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.isEmpty());
        AnalyticsService::shared().logEvent(QStringLiteral("investor_search"), {{QStringLiteral("query_length"), text.size()}});
        refreshRows();
    });
    return box;
}

QWidget *InvestorTableView::tableArea()
{
    // The order in which the pages are added is their index: 0 is loading, 1 the table and 2 the
    // error card. refreshTableArea selects them by these numbers, so a new page belongs at the end
    // or the numbers there must change too.
    m_area = new QStackedWidget(this);
    auto *loading = new QWidget(m_area);
    loading->setObjectName(QStringLiteral("shortlistLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new Spinner(loading, 24), 0, Qt::AlignHCenter);
    loadingColumn->addWidget(TextStyle::label(QStringLiteral("Loading investors..."), 13, QFont::Normal, Palette::steelGray(), loading), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_area->addWidget(loading);
    m_table = new InvestorTableList(m_viewModel, *m_model, *m_names, m_area);
    m_area->addWidget(m_table);
    m_area->addWidget(errorCard());
    return m_area;
}

QWidget *InvestorTableView::errorCard()
{
    auto *area = new QWidget(m_area);
    area->setObjectName(QStringLiteral("shortlistError"));
    auto *outer = new QVBoxLayout(area);
    outer->setContentsMargins(32, 0, 32, 20);
    auto *card = new QFrame(area);
    card->setObjectName(QStringLiteral("shortlistErrorCard"));
    card->setStyleSheet(QStringLiteral("QFrame#shortlistErrorCard { background: #FFFFFF; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addStretch(1);
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle"), QSize(34, 34), Palette::accentOrange()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(TextStyle::label(QStringLiteral("Error loading investors"), 15, QFont::DemiBold, Palette::inkBlack(), card), 0, Qt::AlignHCenter);
    m_errorText = TextStyle::label(QString(), 13, QFont::Normal, Palette::steelGray(), card);
    m_errorText->setObjectName(QStringLiteral("shortlistErrorText"));
    // QLabel guesses the format by default, and an error message that happens to hold markup would
    // be shown as rich text. Plain text displays it as it was received.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_errorText);
    auto *retry = new PillButton(QStringLiteral("Retry"), PillButton::retry(), card);
    retry->setObjectName(QStringLiteral("retryButton"));
    // The card is not hidden here: refreshTableArea swaps the page when the model reports its
    // loading or error state.
    connect(retry, &QPushButton::clicked, this, &InvestorTableView::reload);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    outer->addWidget(card);
    return area;
}

// The text and the divider are kept as members because refreshTableArea hides both while there is
// nothing to count, and refreshFooter writes the text.
QWidget *InvestorTableView::footer()
{
    auto *footer = new QWidget(this);
    footer->setAutoFillBackground(true);
    QPalette white = footer->palette();
    white.setColor(QPalette::Window, Palette::pureWhite());
    footer->setPalette(white);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 4, 16, 8);
    row->addStretch(1);
    m_footerText = TextStyle::label(QString(), 12, QFont::Normal, Palette::steelGray(), footer);
    m_footerText->setObjectName(QStringLiteral("shortlistFooterText"));
    row->addWidget(m_footerText);
    row->addSpacing(8);
    m_footerDivider = new QFrame(footer);
    m_footerDivider->setFixedSize(1, 20);
    m_footerDivider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::coolGray().name()));
    row->addWidget(m_footerDivider);
    row->addSpacing(8);
    return footer;
}

// Sorts the incoming signals by what they can change, so that a cheap change does not cause an
// expensive refresh. The sub-widgets and m_imports must already exist when it runs, and it is
// meant to run once, since a second call would connect each handler twice.
void InvestorTableView::connectModel()
{
    connect(m_viewModel, &InvestorTableViewModel::investorsChanged, this, &InvestorTableView::refreshRows);
    connect(m_viewModel, &InvestorTableViewModel::placeholdersChanged, this, &InvestorTableView::refreshRows);
    connect(m_viewModel, &InvestorTableViewModel::scoreSettingsChanged, this, &InvestorTableView::refreshRows);
    // A new selection leaves the set and order of rows alone, so it goes straight to the table
    // model and skips refreshRows.
    connect(m_viewModel, &InvestorTableViewModel::selectionChanged, this, [this] { m_model->setSelected(m_viewModel->selectedInvestors()); });
    connect(m_viewModel, &InvestorTableViewModel::isLoadingChanged, this, &InvestorTableView::refreshTableArea);
    // Progress affects two things: the footer's wording, and whether the table may already replace
    // the loading page, which depends on progress being known.
    connect(m_viewModel, &InvestorTableViewModel::loadProgressChanged, this, [this] {
        refreshFooter();
        refreshTableArea();
    });
    connect(m_viewModel, &InvestorTableViewModel::errorChanged, this, &InvestorTableView::refreshTableArea);
    // The signal stands for more than one import change, so the flag is read afresh. If the
    // chooser is already open and the flag still set, presentColumnSelector does nothing.
    connect(m_viewModel, &InvestorTableViewModel::csvImportChanged, this, [this] { presentColumnSelector(m_viewModel->showColumnSelectorPopup()); });
    // One queue signal covers counts, running state and outcome, so all four followers are called.
    // showQueueOutcome and presentDailyLimitPopup have their own guards against repeating
    // themselves, because this may fire many times in a run.
    connect(m_processingQueue, &ProcessingQueueManager::stateChanged, this, [this] {
        refreshQueueControls();
        refreshRows();
        showQueueOutcome();
        presentDailyLimitPopup();
    });
    connect(&ResearchQueueStore::shared(), &ResearchQueueStore::changed, this, &InvestorTableView::refreshRows);
    // If the popup is already open the first call returns early, and the summary goes to the one
    // on screen. The cast yields null when there is no popup, and the summary is then dropped.
    connect(m_imports, &InvestorTableImports::processingQueuePopupRequested, this, [this](const QString &summary) {
        showProcessingQueuePopup();
        if (auto *popup = qobject_cast<ProcessingQueuePopupView *>(m_processingQueuePopup.data()))
            popup->setImportSummary(summary);
    });
    // The strip is shared with the queue's outcome. Setting the flag to false marks the line as
    // the import's, so that a new run starting in showQueueOutcome does not hide it. An empty
    // message hides the strip.
    connect(m_imports, &InvestorTableImports::importReported, this, [this](const QString &message) {
        m_notice->setMessage(message);
        m_notice->setTone(NoticeStrip::Tone::Information);
        m_notice->setVisible(!message.isEmpty());
        m_noticeShowsQueueOutcome = false;
    });
    InvestorTableDelegate *rows = m_table->delegate();
    connect(rows, &InvestorTableDelegate::selectionToggled, m_viewModel, &InvestorTableViewModel::toggleSelection);
    connect(rows, &InvestorTableDelegate::contactToggled, this, [this](const QString &profileId, bool contacted) {
        m_viewModel->updateContactStatus(profileId, contacted);
    });
    connect(rows, &InvestorTableDelegate::expandToggled, m_model, &ShortlistTableModel::toggleExpanded);
    connect(rows, &InvestorTableDelegate::investorChosen, this, &InvestorTableView::openInvestor);
    // Text for which linkFor yields no URL opens nothing.
    connect(rows, &InvestorTableDelegate::linkOpened, this, [](const QString &link) {
        if (const std::optional<QUrl> url = WebLinks::linkFor(link))
            WebLinks::open(*url);
    });
    // Empties the search field itself rather than the rows, so the textChanged handler does the
    // rest.
    connect(m_table, &InvestorTableList::clearSearchRequested, m_search, &QLineEdit::clear);
    connect(m_table, &InvestorTableList::clearScoreFilterRequested, m_viewModel, &InvestorTableViewModel::resetScoreFilter);
    connect(m_table->headerRow(), &InvestorTableHeaderRow::rerunRequested, this, &InvestorTableView::requestRerun);
    connect(m_table->headerRow(), &InvestorTableHeaderRow::deleteRequested, this, [this] { m_viewModel->deleteSelectedInvestors(); });
}

QString InvestorTableView::searchQuery() const
{
    return m_search->text();
}

void InvestorTableView::setSearchQuery(const QString &query)
{
    m_search->setText(query);
}

// Takes a snapshot of what decides the rows and turns it into a table. The generation goes up on
// the direct path too: if a worker is busy with generation 4 and a shorter list is worked out at
// once as 5, the worker's late result no longer matches and cannot overwrite the newer rows.
void InvestorTableView::refreshRows()
{
    ShortlistInputs inputs{m_viewModel->investors(), m_viewModel->temporaryProfileNotFoundEntries(), m_search->text(),
                           ShortlistFiltering::ScoreSettings::of(*m_viewModel)};
    const quint64 generation = ++m_rowsGeneration;
    if (inputs.isLong()) {
        workOutRowsInBackground(generation, std::move(inputs));
        return;
    }
    // The rows shown now, with their investors and heights, go in as the starting point for the
    // plan; showRows checks that they still hold when the plan is used.
    showRows(ShortlistRows::of(inputs, m_shownRows, m_model->investors(), m_model->investorHeights()));
}

// The inputs are taken by value because the coroutine goes on after refreshRows has returned.
// QtConcurrent::run likewise stores copies of its arguments, so the worker does not read this
// view's members while the main thread changes them.
QCoro::Task<> InvestorTableView::workOutRowsInBackground(quint64 generation, ShortlistInputs inputs)
{
    // The view can be destroyed during the wait. After it, self is tested first, so that
    // m_rowsGeneration is not read from an object that is gone.
    QPointer<InvestorTableView> self(this);
    ShortlistRows rows = co_await takeWorkerResult(
        QtConcurrent::run(&bulkWorkPool(), &ShortlistRows::of, std::move(inputs), m_shownRows, m_model->investors(), m_model->investorHeights()));
    // A later refresh works out its own rows: these may be held by nothing else.
    if (!self || generation != m_rowsGeneration) {
        releaseInBackground(std::move(rows));
        co_return;
    }
    showRows(std::move(rows));
}

// The single place where worked-out rows reach the screen, from both the direct and the background
// path. The plan describes a step from the rows shown earlier to the new ones, so it must match
// what the table model holds now.
void InvestorTableView::showRows(ShortlistRows rows)
{
    // Worked out against rows shown before a row was expanded or collapsed: worked out again.
    if (!rows.plan.isFor(m_model->investors(), m_model->investorHeights())) {
        releaseInBackground(std::move(rows));
        refreshRows();
        return;
    }
    // Read before the list is replaced, since the comparison further down needs the old number:
    // going from 40 rows to 12 scrolls to the top, while 40 to 40 keeps the position even if the
    // rows differ.
    const qsizetype before = m_filteredInvestors.size();
    m_filteredInvestors = rows.filtered;
    m_listedInvestors = rows.listed;
    // Must come before the plan is moved into the table model below. What is kept here is the
    // basis for the next call to ShortlistRows::of.
    m_shownRows = rows.withoutPlan();
    const bool processing = m_processingQueue->isProcessing();
    // Queued investors are handed over during a run only; at other times an empty list replaces
    // those of the last run.
    m_model->setRows(std::move(rows.plan), processing ? m_processingQueue->queuedInvestors() : QList<InvestorData>());
    // Applied again after the rows are set, because selectionChanged does not fire merely for a
    // new set of rows.
    m_model->setSelected(m_viewModel->selectedInvestors());
    // A new number of rows is a new table: it starts again at the top.
    if (before != m_filteredInvestors.size())
        m_table->listView()->verticalScrollBar()->setValue(0);
    m_table->headerRow()->setShownInvestors(m_filteredInvestors);
    const QString query = m_search->text();
    // A threshold counts as narrowing the list when the score sort is on and both a value and a
    // comparison are set. With one of the three lacking, an empty table is not put down to the
    // score filter.
    const bool thresholdActive = m_viewModel->isScoreSortActive() && m_viewModel->scoreFilterThreshold()
                                 && m_viewModel->scoreFilterMode() != InvestorTableViewModel::ScoreFilterMode::None;
    m_table->setNoMatch(ShortlistStates::noMatchText(query, thresholdActive), !query.isEmpty(), thresholdActive);
    m_table->setContent(ShortlistStates::tableContent(m_filteredInvestors.size(), m_listedInvestors, m_processingQueue->totalCount(),
                                                      m_processingQueue->processedCount(), processing));
    // The counts just changed; refreshFooter itself decides whether they or a load's progress are
    // shown.
    refreshFooter();
}

void InvestorTableView::refreshFooter()
{
    // While the rest of a load is read, the line counts the rows read rather than those shown.
    if (const std::optional<InvestorTableViewModel::LoadProgress> progress = m_viewModel->loadProgress()) {
        m_footerText->setText(ShortlistStates::readingText(progress->read, progress->total));
        return;
    }
    // Reached when no load is in progress. As loadProgressChanged also leads here, the end of the
    // progress puts the ordinary count back.
    m_footerText->setText(ShortlistStates::footerText(m_filteredInvestors.size(), m_listedInvestors, m_viewModel->isScoreSortActive()));
}

void InvestorTableView::refreshTableArea()
{
    // The first page of a load is shown while the rest is read.
    const bool loading = m_viewModel->isLoading() && !m_viewModel->loadProgress();
    // An error is looked at after loading: a retry that is still waiting for its first page shows
    // the loading page, even if an error is set.
    const std::optional<QString> error = m_viewModel->error();
    // The count speaks of the rows on screen, or of those read: none before the first page or
    // after a failed load.
    m_footerText->setVisible(!loading && !error);
    m_footerDivider->setVisible(!loading && !error);
    if (loading) {
        m_area->setCurrentIndex(0);
        return;
    }
    // Without an error the text is emptied, so an old message is not left in the hidden card.
    m_errorText->setText(error.value_or(QString()));
    m_area->setCurrentIndex(error ? 2 : 1);
}

// Rebuilds the header's queue part from the queue's present counts.
// ShortlistStates::headerControls decides which buttons are visible; this method applies the
// answer and fills in the status text.
void InvestorTableView::refreshQueueControls()
{
    const qint64 total = m_processingQueue->totalCount();
    const qint64 processed = m_processingQueue->processedCount();
    const bool processing = m_processingQueue->isProcessing();
    // A running batch takes precedence: its counts and its Stop stay in place even while the queue
    // is being loaded.
    if (m_processingQueue->isQueueLoading() && !processing) {
        showQueueLoading();
        return;
    }
    const ShortlistStates::HeaderControls controls = ShortlistStates::headerControls(total, processed, processing);
    m_addInvestors->setVisible(controls.addInvestors);
    m_queueControls->setVisible(controls.queueStatus);
    m_stop->setVisible(controls.stop);
    m_researchQueued->setVisible(controls.researchQueued);
    followResearchPulse(controls.researchQueued);
    // Spinner and icon take turns in the same spot, so exactly one of them is switched on.
    m_queueSpinner->setVisible(processing);
    m_queueStatusIcon->setVisible(!processing);
    // 5 of 5 gives the green check mark and 3 of 5 the orange clock. 0 of 0 is equal too, but
    // whether the status appears at all was settled by controls.queueStatus.
    const bool done = processed == total;
    m_queueStatusIcon->setPixmap(Icons::pixmap(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("clock.fill"), QSize(16, 16),
                                               done ? Palette::systemGreen() : Palette::systemOrange()));
    m_queueStatusText->setText(QStringLiteral("%1/%2 processed").arg(processed).arg(total));
    // QPushButton works out its size from its own text and icon and takes no account of a layout
    // placed inside it. The width is set after the text, or longer counts such as 100/250 would be
    // cut off.
    m_queueStatus->setMinimumWidth(m_queueStatus->layout()->sizeHint().width());
}

// Sets the same widgets as refreshQueueControls apart from the icon's picture, since a state left
// over from an earlier refresh would otherwise stay visible. The next refresh that finds the queue
// loaded overwrites it.
void InvestorTableView::showQueueLoading()
{
    // The queue's counts are not known yet: neither a count nor a start is offered.
    m_addInvestors->setVisible(true);
    m_queueControls->setVisible(true);
    m_stop->setVisible(false);
    m_researchQueued->setVisible(false);
    followResearchPulse(false);
    m_queueSpinner->setVisible(true);
    m_queueStatusIcon->setVisible(false);
    m_queueStatusText->setText(ResearchQueueStore::loadingSentence);
    m_queueStatus->setMinimumWidth(m_queueStatus->layout()->sizeHint().width());
}

// Turns the batch's result into one line in the notice strip. A problem outranks a confirmation,
// and the tone follows from which of the two was found.
void InvestorTableView::showQueueOutcome()
{
    // A batch that failed or met the day's limit says so on the screen, and so does one that
    // finished, once per outcome.
    const QString problem = m_processingQueue->batchProblem();
    const QString outcome = problem.isEmpty() ? m_processingQueue->batchConfirmation() : problem;
    if (outcome == m_shownQueueOutcome)
        return;
    // Remembered even when it is empty. An empty outcome between two runs thus resets the
    // comparison above, and a second run ending in the same sentence is announced again.
    m_shownQueueOutcome = outcome;
    if (outcome.isEmpty() || outcome == ProcessingQueueManager::stoppedWords || outcome == ProcessingQueueManager::stoppingWords) {
        // The next run has begun (or a stop speaks in the queue's status): the last one's line goes.
        if (m_noticeShowsQueueOutcome)
            m_notice->setVisible(false);
        m_noticeShowsQueueOutcome = false;
        return;
    }
    m_notice->setMessage(outcome);
    m_notice->setTone(problem.isEmpty() ? NoticeStrip::Tone::Done : NoticeStrip::Tone::Warning);
    m_notice->setVisible(true);
    // Marks the strip as the queue's, so the branch above may hide it when the next run starts.
    m_noticeShowsQueueOutcome = true;
}

// Runs on each queue state change, so it returns early unless the batch asks for the warning and
// no popup is held already. The batch is kept in a QPointer because the answer may come after the
// batch has gone, in which case the buttons do nothing.
void InvestorTableView::presentDailyLimitPopup()
{
    QPointer<CSVUploadViewModel> batch = m_processingQueue->batchViewModel();
    if (!batch || !batch->showDailyLimitWarningPopup() || m_dailyLimitPopup)
        return;
    auto *popup = new DailyLimitWarningPopupView(
        this, [batch] { if (batch) batch->stopForToday(); }, [batch] { if (batch) batch->continueAnyway(); });
    m_dailyLimitPopup = popup;
    // deleteLater rather than delete, because this runs inside a signal sent by the popup itself.
    // Using the popup as the context object ends the connection along with it.
    connect(popup, &OverlayHost::isPresentedChanged, popup, [popup](bool presented) {
        if (!presented)
            popup->deleteLater();
    });
    popup->setPresented(true);
}

// Called with each change of the start button's visibility. The first true starts the pulse, the
// next false stops it at peak size, and a later true matches neither branch, so the button
// reappears large and still.
void InvestorTableView::followResearchPulse(bool shown)
{
    // The start button swells from the first time it shows; shown again later in this screen's
    // life it keeps the swollen size, still.
    if (shown && !m_researchPulseStarted) {
        m_researchPulseStarted = true;
        m_researchPulse->setPulsing(true);
    } else if (!shown && m_researchPulse->isPulsing()) {
        // The isPulsing test in the condition matters before the first showing: hiding a button
        // that has not pulsed yet must not leave it at the swollen size.
        m_researchPulse->setPulsing(false);
        m_researchPulse->setStillScale(PulseEffect::peakScale);
    }
}

void InvestorTableView::showProcessingQueuePopup()
{
    if (isShown(m_processingQueuePopup))
        return;
    auto *popup = new ProcessingQueuePopupView(this, *m_processingQueue);
    // May replace a popup that has closed but not been deleted yet; that one is still removed by
    // its own deleteLater.
    m_processingQueuePopup = popup;
    connect(popup, &OverlayHost::isPresentedChanged, popup, [popup](bool presented) {
        if (!presented)
            popup->deleteLater();
    });
    popup->setPresented(true);
}

// Offers the two ways of adding investors. Each choice closes this popup before it opens the next
// one, so that the two do not lie on top of each other.
void InvestorTableView::showAddInvestorsTriagePopup()
{
    if (isShown(m_triagePopup))
        return;
    // Goes through m_triagePopup because the callbacks are passed to the popup's constructor, when
    // there is no pointer to the finished popup to capture.
    const auto closeTriage = [this] {
        if (m_triagePopup)
            m_triagePopup->setPresented(false);
    };
    auto *popup = new AddInvestorsTriagePopupView(
        this,
        [this, closeTriage] {
            closeTriage();
            showFileImporter();
        },
        [this, closeTriage] {
            closeTriage();
            showManualLinkedInEntryPopup();
        });
    m_triagePopup = popup;
    // Set once for the present state and then followed by the connection below, so an import that
    // ends while the popup is open makes the upload available again.
    popup->setUploadAvailable(!m_imports->isImporting());
    connect(m_imports, &InvestorTableImports::importingChanged, popup, [this, popup] { popup->setUploadAvailable(!m_imports->isImporting()); });
    connect(popup, &OverlayHost::isPresentedChanged, popup, [popup](bool presented) {
        if (!presented)
            popup->deleteLater();
    });
    popup->setPresented(true);
}

void InvestorTableView::showManualLinkedInEntryPopup()
{
    if (isShown(m_manualEntryPopup))
        return;
    // The callback needs the imports and not the view, so it holds them weakly and does nothing if
    // they are gone.
    QPointer<InvestorTableImports> imports = m_imports;
    auto *popup = new ManualLinkedInEntryPopupView(this, [imports](const QList<InvestorData> &entries) {
        if (imports)
            imports->handleManualInvestorsAdded(entries);
    });
    m_manualEntryPopup = popup;
    connect(popup, &OverlayHost::isPresentedChanged, popup, [popup](bool presented) {
        if (!presented)
            popup->deleteLater();
    });
    popup->setPresented(true);
}

// Reached from the triage popup and, by notification, from the queue popup. While m_fileImporter
// is set a further request is ignored, so two choosers do not open side by side.
void InvestorTableView::showFileImporter()
{
    if (m_fileImporter)
        return;
    // The chooser reports back later, when the view may no longer exist; the callback checks self
    // before using it.
    QPointer<InvestorTableView> self(this);
    m_fileImporter = FileChooser::open(this, QStringLiteral("Choose a CSV file"), QStringLiteral("CSV files (*.csv)"), [self](const QString &path) {
        if (self)
            self->handleFileImport(QUrl::fromLocalFile(path));
    });
    m_fileImporter->setObjectName(QStringLiteral("shortlistFileImporter"));
}

// Refuses a URL that is not a local file with a console line and no message on screen. Paths from
// the chooser pass, as they are wrapped by fromLocalFile.
void InvestorTableView::handleFileImport(const QUrl &fileURL)
{
    if (!fileURL.isLocalFile()) {
        printConsoleLine(QStringLiteral("CSV import error: ") + QStringLiteral("only files on this computer can be imported"));
        return;
    }
    // Starts with the headers alone. The rows follow after the user has picked columns in the
    // chooser, which presentColumnSelector opens when the model's flag asks for it.
    m_imports->loadCSVHeaders(fileURL);
}

// Makes the overlay follow the model's flag. The chooser's callbacks do not close the overlay
// themselves: they lower the flag, and the closing happens here when csvImportChanged passes it on
// as false.
void InvestorTableView::presentColumnSelector(bool shown)
{
    if (!shown) {
        if (m_columnSelector)
            m_columnSelector->setPresented(false);
        return;
    }
    if (isShown(m_columnSelector))
        return;
    auto *overlay = new OverlayHost(this, Palette::scrim());
    overlay->setObjectName(QStringLiteral("shortlistColumnSelector"));
    // A stray click beside the card must not close it, since that would bypass the callbacks that
    // lower the flag and, on cancel, clear the pending import.
    overlay->setClosesOnBackdropClick(false);
    // Both are held weakly, and the callbacks do nothing if either is gone, so an import is not
    // started without the flag being lowered as well.
    QPointer<InvestorTableViewModel> model = m_viewModel;
    QPointer<InvestorTableImports> imports = m_imports;
    auto *chooser = new ColumnSelectorPopupView(
        m_viewModel->csvHeaders(),
        [model, imports](int linkColumn) {
            if (!model || !imports)
                return;
            imports->processCSVWithSelectedColumn(linkColumn);
            model->setShowColumnSelectorPopup(false);
        },
        [model, imports](int linkColumn, int nameColumn, int connectionColumn, int coldColumn) {
            if (!model || !imports)
                return;
            imports->processCSVWithSkipResearch({linkColumn, nameColumn, connectionColumn, coldColumn});
            model->setShowColumnSelectorPopup(false);
        },
        [model, imports] {
            if (!model || !imports)
                return;
            imports->clearPendingImport();
            model->setShowColumnSelectorPopup(false);
        });
    // A new code page is passed to the model and the chooser stays open.
    chooser->setOnCodePageChosen([model](const QString &codePage) {
        if (model)
            model->setCsvCodePage(codePage);
    });
    chooser->showFileNotice(m_viewModel->csvFileNotice());
    overlay->setCard(chooser);
    m_columnSelector = overlay;
    connect(overlay, &OverlayHost::isPresentedChanged, overlay, [overlay](bool presented) {
        if (!presented)
            overlay->deleteLater();
    });
    overlay->setPresented(true);
}

// The scripts read a LinkedIn source folder and open no browser: a research starts at once, with
// no warning about closing one.
void InvestorTableView::requestResearchStart()
{
    // Serves the start button and also the queue popup, whose request arrives as a notification
    // registered in handleAppear.
    if (m_processingQueue)
        m_processingQueue->startManualProcessing();
}

// The condition is checked again at this point, so a request made when the model does not allow a
// rerun has no effect.
void InvestorTableView::requestRerun()
{
    if (m_viewModel->canRerunResearch() && m_processingQueue)
        m_viewModel->rerunResearch(*m_processingQueue);
}

void InvestorTableView::stopResearch()
{
    // Used for the console line alone; it compares the running thread with the one this widget
    // lives in.
    const QString threadName = QThread::currentThread() == thread() ? QStringLiteral("<main thread>") : QStringLiteral("<background thread>");
    printConsoleLine(QStringLiteral("🛑 BUTTON CLICK: Stop button clicked - Thread: ") + threadName);
    printConsoleLine(QStringLiteral("🛑 BUTTON CLICK: About to call processingQueue.stopProcessing()"));
    // The buttons are not touched here: refreshQueueControls changes them when the queue reports
    // its new state.
    m_processingQueue->stopProcessing();
    printConsoleLine(QStringLiteral("🛑 BUTTON CLICK: Returned from processingQueue.stopProcessing()"));
}

void InvestorTableView::openInvestor(const Investor &investor)
{
    // Copied out so that the closing handler keeps just the id and not a reference to the
    // investor, which may no longer exist when the sheet closes.
    const QString profileId = investor.supabaseId();
    InvestorDetailView *sheet = InvestorDetailView::present(this, investor, {});
    // Logged for the close control only, not for the backdrop or Escape.
    connect(sheet, &InvestorDetailView::closeControlClicked, this, [profileId] {
        AnalyticsService::shared().logEvent(QStringLiteral("investor_detail_closed"), {{QStringLiteral("investor_id"), profileId}});
    });
}

void InvestorTableView::reload()
{
    // Not awaited, unlike in initialLoad: the outcome reaches the screen through the model's
    // loading, progress, error and investor signals.
    m_viewModel->loadInvestors();
}

void InvestorTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from a minimise is not the screen appearing.
    if (m_presence.appears(event))
        handleAppear();
}

void InvestorTableView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_presence.disappears(event))
        handleDisappear();
}

// Registers for notifications while the screen is showing and starts a fresh load. handleDisappear
// undoes the registration, so the two must stay paired; otherwise the next appearance would add to
// observers still in place.
void InvestorTableView::handleAppear()
{
    AnalyticsService::shared().logScreenView(QStringLiteral("InvestorTable"), QStringLiteral("InvestorTableView"));
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(QStringLiteral("BrowserLogUpdate"), this, [this](const QVariantMap &info) {
        if (info.value(QStringLiteral("log")).toString().contains(shortlistRedirectMarker))
            reload();
    });
    center.observe(QStringLiteral("ReloadInvestorTable"), this, [this](const QVariantMap &) {
        printConsoleLine(QStringLiteral("🔄 InvestorTableView: Received reload request from ProcessingQueueManager"));
        reload();
    });
    // The queue popup asks for these two actions by notification, so they work only while this
    // screen is observing.
    center.observe(ProcessingQueuePopupView::showFileImporter, this, [this](const QVariantMap &) { showFileImporter(); });
    center.observe(ProcessingQueuePopupView::showBrowserWarningForProcessing, this, [this](const QVariantMap &) { requestResearchStart(); });
    center.observe(QStringLiteral("investorDataChanged"), this, [this](const QVariantMap &) {
        printConsoleLine(QStringLiteral("Received investorDataChanged notification, reloading investors..."));
        reload();
    });
    // Each appearance gets its own number, which the coroutine compares after its waits.
    initialLoad(++m_appearance);
}

void InvestorTableView::handleDisappear()
{
    // Raising the number without starting a load makes an initialLoad still under way stop at its
    // next check.
    ++m_appearance;
    // Placeholder entries last for one appearance of the screen and are not carried over to the
    // next.
    m_viewModel->setTemporaryProfileNotFoundEntries({});
    NotificationCenter::shared().removeObservers(this);
}

// Runs the start-up steps one after another: investors, queue counts, synchronisation with the
// database, then the check for processing already going on. If appearance 1 is hidden the counter
// becomes 2, and showing the screen again makes it 3; the first coroutine then stops at its next
// check while the third number's run goes on.
QCoro::Task<> InvestorTableView::initialLoad(int appearance)
{
    QPointer<InvestorTableView> self(this);
    co_await m_viewModel->loadInvestors();
    // Needed after a wait, before members are used again: the view may be gone or may have left
    // the screen. self comes first so that m_appearance is not read from a destroyed view.
    if (!self || appearance != m_appearance)
        co_return;
    m_processingQueue->updateQueueCounts();
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Manual sync requested"));
    co_await m_processingQueue->syncQueueWithDatabase();
    if (!self || appearance != m_appearance)
        co_return;
    // Nothing follows this wait, so no further check is needed. It comes after the synchronisation
    // so that it looks at the queue as brought up to date.
    co_await m_processingQueue->checkForExistingProcessing();
}
