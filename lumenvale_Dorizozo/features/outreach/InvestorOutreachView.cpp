/*
 * Shows the outreach board with its cold and warm tabs, its control panel and one of four pages:
 * loading, empty guide, card columns or load failure. Investors, runs and progress live in the
 * view model; clicks here call it, and its signals lead to refresh functions that read the state
 * afresh instead of tracking single changes. The view itself holds the selected outreach type and
 * the investor open in the detail sheet. The constructor builds the widgets first, then connects
 * the signals, and last fills in the initial state. A start calls prepareForOutreach before
 * executePendingOutreach, and each show by the program calls appear before loading investors. The
 * mutual connections popup follows the view model's flag in both directions.
 */
#include "features/outreach/InvestorOutreachView.h"

#include "features/detail/InvestorDetailView.h"
#include "features/outreach/BoardColumnFit.h"
#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/BoardDrag.h"
#include "features/outreach/BoardMoveNotice.h"
#include "features/outreach/BoardPhotoCache.h"
#include "features/outreach/InvestorCardDelegate.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/KanbanColumn.h"
#include "features/outreach/OutreachModeTab.h"
#include "features/outreach/OutreachProgressBar.h"
#include "features/outreach/OverlappingPhotos.h"
#include "features/outreach/WarmIntroSummaryPopupView.h"
#include "features/outreach/WarmIntroSummaryViewModel.h"
#include "models/Palette.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/UserActionTracker.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/session/SessionServices.h"
#include "ui/DoubleClickShield.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/PillButton.h"
#include "ui/SheetPresenter.h"
#include "ui/StateMessageView.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The values double as page indexes of the content stack, so the constructor must insert the pages
// in this order: an index past the end would merely append.
enum OutreachContentPage { LoadingContent, EmptyContent, BoardContent, FailedContent };

// The selector names the panel's object, which keeps the border and gradient off the widgets
// inside it. Warm starts from an orange at alpha 38 of 255, about 15 percent; cold starts from a
// plain gray.
QString outreachPanelStyle(OutreachType type)
{
    const QString gradient = type == OutreachType::Warm
                                 ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(228,134,94,38), stop:1 #F4F4F4)")
                                 : QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #E5E5E5, stop:1 #F4F4F4)");
    return QStringLiteral("#outreachControlPanel { background: %1; border: 1px solid #D1D5DB; border-radius: 16px; }").arg(gradient);
}

// The three pictures of the summary button, public objects of the investor photo bucket.
QList<QUrl> warmOutreachPhotos()
{
    QList<QUrl> photos;
    BackendClient *backend = SessionServices::currentSession().supabase();
    for (int number = 1; number <= 3; ++number) {
        const QString object = QStringLiteral("Warm_Outreach_Image_%1.jpeg").arg(number);
        // Without a backend an empty address takes the place, so the list still has three entries.
        photos.append(backend ? backend->storage().publicUrl(QStringLiteral("investor-profile-pictures"), object) : QUrl());
    }
    return photos;
}

// Returns the text label and hands the row out through rowOut, which must not be null. The row has
// no parent yet; the caller has to add it to a layout, which then owns it.
QLabel *outreachStepRow(const QString &number, const QString &richText, QWidget *parent, QHBoxLayout **rowOut)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *badge = TextStyle::label(number, 16, QFont::Bold, Palette::withOpacity(Palette::accentOrange(), 0.8), parent);
    // A radius of 12 on a 24 by 24 badge makes it a circle.
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
                             .arg(Palette::withOpacity(Palette::accentOrange(), 0.08).name(QColor::HexArgb)));
    auto *text = TextStyle::label(QString(), 16, QFont::Medium, Palette::steelGray(), parent);
    // The guide's texts carry <b> tags, which this format renders as bold.
    text->setTextFormat(Qt::RichText);
    text->setText(richText);
    text->setWordWrap(true);
    // Top alignment keeps the number beside the first line when the text wraps.
    row->addWidget(badge, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    *rowOut = row;
    return text;
}

} // namespace

// Without a view model the view creates its own as a child, which is destroyed with it. One that
// is passed in is not reparented, so its owner must keep it alive as long as the view uses it.
InvestorOutreachView::InvestorOutreachView(InvestorOutreachViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel ? viewModel : new InvestorOutreachViewModel(nullptr, nullptr, this))
{
    setObjectName(QStringLiteral("investorOutreachView"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::lightGray());
    setPalette(background);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(0);
    // Tabs and control panel share one parent so that refreshContent can hide both with a single
    // call.
    m_header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(buildTabs());
    headerLayout->addWidget(buildControlPanel());
    layout->addWidget(m_header);

    m_content = new QStackedWidget(this);
    auto *loading = new QWidget(m_content);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new Spinner(loading, 28);
    spinner->setObjectName(QStringLiteral("outreachLoading"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_content->insertWidget(LoadingContent, loading);
    m_content->insertWidget(EmptyContent, buildEmptyGuide());
    m_content->insertWidget(BoardContent, buildBoard());
    m_loadFailed = new LoadFailedView(m_content);
    connect(m_loadFailed, &LoadFailedView::retryRequested, m_viewModel, [this] { m_viewModel->loadInvestors(); });
    m_content->insertWidget(FailedContent, m_loadFailed);
    // Above the board and the empty guide alike: the reload after a refused move may leave no card.
    auto *moveNotice = new QVBoxLayout;
    moveNotice->setContentsMargins(16, 8, 16, 0);
    moveNotice->addWidget(new BoardMoveNotice(m_viewModel, this));
    layout->addLayout(moveNotice);
    layout->addWidget(m_content, 1);

    bindSheets();

    // Three signals lead to the same function, which reads loading, failure and investors
    // together; the order in which they arrive does not change the final page.
    connect(m_viewModel, &InvestorOutreachViewModel::investorsChanged, this, &InvestorOutreachView::refreshContent);
    connect(m_viewModel, &InvestorOutreachViewModel::isLoadingChanged, this, &InvestorOutreachView::refreshContent);
    connect(m_viewModel, &InvestorOutreachViewModel::loadFailureChanged, this, &InvestorOutreachView::refreshContent);
    connect(m_viewModel, &InvestorOutreachViewModel::isShowingProgressUIChanged, this, &InvestorOutreachView::refreshControls);
    connect(m_viewModel, &InvestorOutreachViewModel::estimatedProgressChanged, this, &InvestorOutreachView::refreshProgress);
    connect(m_viewModel, &InvestorOutreachViewModel::queueCountsChanged, this, &InvestorOutreachView::refreshProgress);
    connect(m_viewModel, &InvestorOutreachViewModel::progressMessageChanged, this, &InvestorOutreachView::refreshProgress);
    connect(m_viewModel, &InvestorOutreachViewModel::runOutcomeChanged, this, &InvestorOutreachView::refreshControls);
    // A run shown again, after the founder was elsewhere, shows under the tab of its kind.
    connect(m_viewModel, &InvestorOutreachViewModel::isProcessingOutreachChanged, this, [this] {
        // With no running type the chosen tab stays. If a warm run is attached while the cold tab
        // is selected, the warm tab takes over.
        m_selectedOutreachType = m_viewModel->runningType().value_or(m_selectedOutreachType);
        refreshControls();
    });
    // The content of the notice is ignored: any such change reloads the whole board.
    NotificationCenter::shared().observe(InvestorOutreachViewModel::InvestorDataChanged, this, [this](const QVariantMap &) {
        printConsoleLine(QStringLiteral("📬 InvestorOutreachView: Received investorDataChanged notification, reloading investors..."));
        m_viewModel->loadInvestors();
    });
    // No signal has reported the starting state, so it is read here once; refreshControls also
    // brings the progress up to date.
    refreshContent();
    refreshControls();
}

// A click goes through selectOutreachType to refreshControls, which sets both tabs, so exactly one
// is shown as selected.
QWidget *InvestorOutreachView::buildTabs()
{
    auto *tabs = new QWidget(this);
    auto *row = new QHBoxLayout(tabs);
    row->setContentsMargins(49, 0, 0, 0);
    row->setSpacing(4);
    m_coldTab = new OutreachModeTab(QStringLiteral("Cold Outreach"),
                                    QStringLiteral("Sends LinkedIn connection requests. If already connected, sends the initial cold outreach message."), tabs);
    m_coldTab->setObjectName(QStringLiteral("coldOutreachTab"));
    m_warmTab = new OutreachModeTab(QStringLiteral("Warm Outreach"),
                                    QStringLiteral("Finds mutual connections who can introduce you to your investors, then lets you ask them for intros."),
                                    tabs);
    m_warmTab->setObjectName(QStringLiteral("warmOutreachTab"));
    row->addWidget(m_coldTab);
    row->addWidget(m_warmTab);
    row->addStretch(1);
    connect(m_coldTab, &QPushButton::clicked, this, [this] { selectOutreachType(OutreachType::Cold); });
    connect(m_warmTab, &QPushButton::clicked, this, [this] { selectOutreachType(OutreachType::Warm); });
    return tabs;
}

// Lays out the action button at the left, the progress or the last run's outcome in the middle and
// the mutuals button at the right. Texts and visibility are left to refreshControls, which must
// run before the panel is shown.
QWidget *InvestorOutreachView::buildControlPanel()
{
    auto *holder = new QWidget(this);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(32, 0, 32, 20);
    m_panel = new QFrame(holder);
    m_panel->setObjectName(QStringLiteral("outreachControlPanel"));
    m_panel->setFixedHeight(100);
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(20, 0, 20, 0);

    PillButton::Style style{Palette::accentOrange(), Palette::inkBlack(), 18, 14, QFont::Medium, 36};
    m_actionButton = new PillButton(QString(), style, m_panel);
    m_actionButton->setObjectName(QStringLiteral("outreachActionButton"));
    // Start turns into Stop under the pointer: a double click starts and no more.
    DoubleClickShield::guard(m_actionButton);
    connect(m_actionButton, &QPushButton::clicked, this, &InvestorOutreachView::startOrStop);
    row->addWidget(m_actionButton);
    // This stretch fills the middle while progress and outcome are hidden, which keeps the mutuals
    // button at the right edge. When the progress shows, the two share the free width.
    row->addStretch(1);

    m_progressSection = new QWidget(m_panel);
    m_progressSection->setObjectName(QStringLiteral("outreachProgressSection"));
    auto *progress = new QVBoxLayout(m_progressSection);
    progress->setContentsMargins(16, 0, 16, 0);
    progress->setSpacing(8);
    progress->addStretch(1);
    m_progressBar = new OutreachProgressBar(m_progressSection);
    progress->addWidget(m_progressBar);
    auto *texts = new QHBoxLayout;
    m_progressMessage = TextStyle::label(QString(), 12, QFont::Normal, Palette::steelGray(), m_progressSection);
    m_progressMessage->setObjectName(QStringLiteral("outreachProgressMessage"));
    m_progressPercent = TextStyle::label(QString(), 12, QFont::Medium, Palette::steelGray(), m_progressSection);
    m_progressPercent->setObjectName(QStringLiteral("outreachProgressPercent"));
    // The message takes the spare width, so the percentage stays at the right end under the bar.
    texts->addWidget(m_progressMessage, 1);
    texts->addWidget(m_progressPercent);
    progress->addLayout(texts);
    progress->addStretch(1);
    row->addWidget(m_progressSection, 1);
    // Why the last run did not start or stopped, once its progress is gone.
    m_runOutcome = TextStyle::label(QString(), 12, QFont::Medium, Palette::steelGray(), m_panel);
    m_runOutcome->setObjectName(QStringLiteral("outreachRunOutcome"));
    m_runOutcome->setWordWrap(true);
    m_runOutcome->setContentsMargins(16, 0, 16, 0);
    row->addWidget(m_runOutcome, 1);

    m_mutualsButton = new QPushButton(m_panel);
    m_mutualsButton->setObjectName(QStringLiteral("mutualsSummaryButton"));
    m_mutualsButton->setToolTip(QStringLiteral("View Mutual Connections Summary"));
    m_mutualsButton->setFlat(true);
    // Keeps Enter from pressing this button if the view is ever placed in a dialog.
    m_mutualsButton->setAutoDefault(false);
    m_mutualsButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *face = new QVBoxLayout(m_mutualsButton);
    face->setContentsMargins(0, 0, 0, 0);
    face->setSpacing(4);
    auto *photos = new OverlappingPhotos(warmOutreachPhotos(), m_mutualsButton);
    photos->setObjectName(QStringLiteral("mutualsSummaryPhotos"));
    // The pictures and the caption lie on top of the button and would take its clicks; this lets
    // the mouse through to it.
    photos->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *caption = TextStyle::label(QStringLiteral("See all mutual connections..."), 10, QFont::Normal, Palette::steelGray(), m_mutualsButton);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button's style sheet would otherwise give the caption the default text colour.
    caption->setStyleSheet(QStringLiteral("QLabel { color: #6B7280; }"));
    face->addWidget(photos, 0, Qt::AlignHCenter);
    face->addWidget(caption, 0, Qt::AlignHCenter);
    // A push button computes its size hint from its own text and icon, not from a layout placed
    // inside it, so the size is fixed by hand. The width is the wider of the two parts. The height
    // adds 28 for the pictures, 4 for the spacing and the caption: a caption 13 high gives 45.
    m_mutualsButton->setFixedSize(std::max(caption->sizeHint().width(), photos->width()), 28 + 4 + caption->sizeHint().height());
    connect(m_mutualsButton, &QPushButton::clicked, this, [this] {
        printConsoleLine(QStringLiteral("DEBUG: Overlapping images button clicked"));
        // The call returns at its first wait and the load goes on by itself. Its result arrives
        // through showSummaryPopupChanged, which opens the popup.
        m_viewModel->fetchAndShowAggregatedMutuals();
    });
    row->addWidget(m_mutualsButton);
    holderLayout->addWidget(m_panel);
    return holder;
}

// Fixed content, shown by refreshContent when a load has ended without failure and without
// investors. The header is hidden then, so the guide stands alone.
QWidget *InvestorOutreachView::buildEmptyGuide()
{
    auto *guide = new QWidget(m_content);
    guide->setObjectName(QStringLiteral("outreachEmptyGuide"));
    auto *layout = new QVBoxLayout(guide);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(32);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    // Dark text: the guide stands on the light board background.
    titles->addWidget(TextStyle::label(QStringLiteral("No investors here yet"), 28, QFont::Bold, Palette::inkBlack(), guide));
    titles->addWidget(TextStyle::label(QStringLiteral("To add investors to your CRM:"), 18, QFont::Medium, Palette::steelGray(), guide));
    layout->addLayout(titles);
    auto *steps = new QVBoxLayout;
    steps->setSpacing(20);
    const QList<QPair<QString, QString>> texts{
        {QStringLiteral("1"), QStringLiteral("Go to <b>Investor Database</b> and add investors to your shortlist")},
        {QStringLiteral("2"), QStringLiteral("Click on research the investors in <b>My Investor Shortlist</b>")},
        {QStringLiteral("3"), QStringLiteral("In the left column, decide which investors to contact")},
    };
    for (const auto &[number, text] : texts) {
        QHBoxLayout *row = nullptr;
        outreachStepRow(number, text, guide, &row);
        steps->addLayout(row);
    }
    auto *stepsHolder = new QWidget(guide);
    // The limit makes long steps wrap instead of running across a wide window.
    stepsHolder->setMaximumWidth(400);
    stepsHolder->setLayout(steps);
    layout->addWidget(stepsHolder);
    layout->addStretch(1);
    return guide;
}

// Creates one column for each entry of BoardColumns::all(), in that order from left to right. The
// columns share one photo cache and one delegate, so a photo held for one column can be drawn in
// another. Drag and width helpers are created after the loop because they need the complete list
// of columns.
QWidget *InvestorOutreachView::buildBoard()
{
    auto *scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("outreachBoard"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No vertical bar is offered for the board as a whole; the horizontal one remains for columns
    // wider than the window.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *columns = new QWidget(scroll);
    columns->setAutoFillBackground(false);
    // Margin and spacing are named because the layout and BoardColumnFit must use the same values.
    // Three visible columns, for example, leave 2 * 16 + 2 * 20 = 72 pixels that belong to no
    // column.
    constexpr int boardMargin = 16;
    constexpr int columnSpacing = 20;
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(boardMargin, 8, boardMargin, 8);
    row->setSpacing(columnSpacing);
    auto *photos = new BoardPhotoCache(this);
    auto *delegate = new InvestorCardDelegate(photos, this);
    QList<KanbanColumn *> kanbanColumns;
    for (const BoardColumn &column : BoardColumns::all()) {
        auto *model = new BoardColumnModel(m_viewModel, column, this);
        auto *view = new KanbanColumn(model, delegate, columns);
        connect(view, &KanbanColumn::investorSelected, this, &InvestorOutreachView::openInvestor);
        // Cards are painted from the cache, so a photo that arrives later needs a repaint to
        // appear. The handler does not look at which photo came, hence each column repaints.
        // Naming the column as receiver ends the connection when it is destroyed.
        connect(photos, &BoardPhotoCache::loaded, view, [view] { view->update(); });
        row->addWidget(view);
        kanbanColumns.append(view);
    }
    // A card dragged out of one column goes into whichever visible column it is let go over.
    new BoardDrag(scroll, kanbanColumns, scroll);
    new BoardColumnFit(scroll->viewport(), kanbanColumns, 2 * boardMargin, columnSpacing, scroll);
    // Takes the width left over, so the columns stay together at the left.
    row->addStretch(1);
    scroll->setWidget(columns);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Ties the sheet to the view model's showSummaryPopup in both directions: the flag opens or closes
// the sheet, and a sheet that closes clears the flag.
void InvestorOutreachView::bindSheets()
{
    // The factory uses m_popupSheet, so it may run only after this assignment is complete, when
    // the sheet is presented.
    m_popupSheet = new SheetPresenter(QStringLiteral("InvestorOutreachView_WarmIntroSummary"), this, [this] {
        auto *popup = new WarmIntroSummaryPopupView(m_viewModel);
        // The popup does not close itself; it asks the sheet, whose presentedChanged then does the
        // clean-up below.
        connect(popup, &WarmIntroSummaryPopupView::dismissRequested, m_popupSheet, [this] { m_popupSheet->setPresented(false); });
        popup->viewModel()->open();
        return popup;
    });
    connect(m_viewModel, &InvestorOutreachViewModel::showSummaryPopupChanged, this, [this](bool show) {
        if (show) {
            printConsoleLine(QStringLiteral("DEBUG: showSummaryPopup changed to true. Hiding progress UI."));
            // Changes nothing while a board run is going, so that run keeps its progress and its
            // Stop button behind the popup.
            m_viewModel->releaseProgressForSummary();
        }
        m_popupSheet->setPresented(show);
    });
    connect(m_popupSheet, &SheetPresenter::presentedChanged, this, [this](bool presented) {
        if (!presented) {
            // A load that is still running must not open the popup again once it ends.
            m_viewModel->cancelMutualsLoad();
            // Without this the flag would stay true with the sheet closed, and the two would
            // disagree at the next result.
            m_viewModel->setShowSummaryPopup(false);
        }
    });
}

// Keeps a converted copy of the investor for as long as the detail view is open; its closing
// callback clears it.
void InvestorOutreachView::openInvestor(const InvestorProfile &investor)
{
    m_selectedInvestor = investor.toInvestor();
    // The callback can outlive this view, so it goes through a pointer that turns null with the
    // view instead of capturing this.
    QPointer<InvestorOutreachView> guard(this);
    InvestorDetailView::present(this, *m_selectedInvestor, [guard] {
        if (guard)
            guard->m_selectedInvestor.reset();
    });
}

// Starts nothing: the type is remembered for the next start, and the panel changes its colours,
// button text and mutuals button to match.
void InvestorOutreachView::selectOutreachType(OutreachType type)
{
    printConsoleLine(QStringLiteral("Outreach type selected: %1").arg(OutreachTypes::rawValue(type)));
    m_selectedOutreachType = type;
    // This event sends the fixed words "warm" and "cold", while outreach_confirmed sends
    // OutreachTypes::rawValue. A report that joins the two must allow for different spellings.
    AnalyticsService::shared().logEvent(QStringLiteral("outreach_type_selected"),
                                        {{QStringLiteral("type"), type == OutreachType::Warm ? QStringLiteral("warm") : QStringLiteral("cold")}});
    refreshControls();
}

// The branch tests the same flag that refreshControls uses for the button's text, so a button
// reading "Stop Processing" stops and otherwise the click starts.
void InvestorOutreachView::startOrStop()
{
    if (m_viewModel->isShowingProgressUI()) {
        printConsoleLine(QStringLiteral("Stop button pressed"));
        m_viewModel->stopProcessing();
        return;
    }
    printConsoleLine(QStringLiteral("Start button pressed"));
    // The scripts open no browser: the agent starts at once, with no warning about closing one.
    m_viewModel->prepareForOutreach(m_selectedOutreachType);
    // The count covers the investors on the board, not those who will be contacted: 40 investors
    // with 12 eligible ones log 40. The event goes out before the candidates are checked, so it is
    // also logged when none is eligible.
    AnalyticsService::shared().logEvent(QStringLiteral("outreach_confirmed"),
                                        {{QStringLiteral("investor_count"), static_cast<qint64>(m_viewModel->investors().size())},
                                         {QStringLiteral("outreach_type"), OutreachTypes::rawValue(m_selectedOutreachType)}});
    // Must follow prepareForOutreach, which clears the cancel flag and sets the pending type;
    // without a pending type this call just puts the display back to rest.
    m_viewModel->executePendingOutreach();
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. They are passed over, so the screen view is logged and the board reloaded just when
// the program shows the view.
void InvestorOutreachView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        runAppearSequence();
}

void InvestorOutreachView::runAppearSequence()
{
    AnalyticsService::shared().logScreenView(QStringLiteral("InvestorOutreach"), QStringLiteral("InvestorOutreachView"));
    UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Outreach, QStringLiteral("outreach_view_reached"), std::nullopt,
                                            QStringLiteral("InvestorOutreachView"),
                                            {{QStringLiteral("view_loaded"), QStringLiteral("InvestorOutreachView")}});
    // Settles the run display first: it attaches to a run still going, shows the end of one that
    // finished meanwhile, or returns to "Ready" when nothing is pending. The investors are then
    // loaded in each of these cases.
    m_viewModel->appear();
    m_viewModel->loadInvestors();
}

// Chooses the page in a fixed order: loading, failure, empty, board. A failure kept from an
// earlier load therefore stays hidden while a new one is under way.
void InvestorOutreachView::refreshContent()
{
    // A board that could not load says so with its Retry, never as a board with no investor.
    const std::optional<FailureSentence> &failure = m_viewModel->loadFailureSentence();
    const bool failed = !m_viewModel->isLoading() && failure;
    // The test is on the investors held, not on loading. A reload with 12 investors in hand keeps
    // the tabs and panel visible, while a first load with none hides them.
    m_header->setVisible(!failed && !m_viewModel->investors().isEmpty());
    // The sentence is set before the page is switched to, so the failure page does not appear with
    // an old text.
    if (failure)
        m_loadFailed->setFailure(*failure);
    if (m_viewModel->isLoading())
        m_content->setCurrentIndex(LoadingContent);
    else if (failed)
        m_content->setCurrentIndex(FailedContent);
    else if (m_viewModel->investors().isEmpty())
        m_content->setCurrentIndex(EmptyContent);
    else
        m_content->setCurrentIndex(BoardContent);
}

// Rewrites the whole panel from the selected type and the view model, so it can be called at any
// time and in any order with the other refreshes.
void InvestorOutreachView::refreshControls()
{
    const bool warm = m_selectedOutreachType == OutreachType::Warm;
    m_coldTab->setSelected(!warm);
    m_warmTab->setSelected(warm);
    m_panel->setStyleSheet(outreachPanelStyle(m_selectedOutreachType));
    // The flag is set in prepareForOutreach, before the run itself exists, so Stop is offered
    // during preparation too.
    const bool running = m_viewModel->isShowingProgressUI();
    if (running) {
        m_actionButton->setText(QStringLiteral("Stop Processing"));
        m_actionButton->setIconName(QStringLiteral("stop.circle.fill"));
        m_actionButton->setToolTip(QStringLiteral("Stop the current outreach process"));
    } else {
        m_actionButton->setText(warm ? QStringLiteral("Find Mutual Contacts") : QStringLiteral("Start Outreach"));
        m_actionButton->setIconName(QStringLiteral("Agent_icon"));
        m_actionButton->setToolTip(QStringLiteral("Start the outreach process for the selected mode"));
    }
    m_progressSection->setVisible(running);
    m_runOutcome->setText(m_viewModel->runOutcome());
    // Progress and outcome take turns in the same space: the outcome shows when no progress does
    // and there is something to say.
    m_runOutcome->setVisible(!running && !m_viewModel->runOutcome().isEmpty());
    // Mutual connections belong to the warm mode, so the cold tab hides their button, even during
    // a run.
    m_mutualsButton->setVisible(warm);
    refreshProgress();
}

// Bar and percentage use one value, worked out by shownProgress from the estimate and the queue
// counts, so they cannot disagree.
void InvestorOutreachView::refreshProgress()
{
    const double displayed = InvestorOutreachViewModel::shownProgress(m_viewModel->estimatedProgress(), m_viewModel->processedInQueueCount(),
                                                                      m_viewModel->totalInQueueCount());
    m_progressBar->setProgress(displayed);
    m_progressMessage->setText(m_viewModel->stateManager().progressMessage());
    // The cast drops the fraction: 0.429 shows as 42%, and 0.999 as 99%, so 100% does not appear
    // before the value reaches 1.
    m_progressPercent->setText(QStringLiteral("%1%").arg(static_cast<int>(displayed * 100)));
}
