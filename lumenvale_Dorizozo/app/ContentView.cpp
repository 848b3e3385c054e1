/*
 * Lays out the main content: a sidebar and a detail area in a splitter, with notice strips above
 * the current screen, and two sheets. A selection change leads to refreshDetail(), which builds a
 * new screen when the tour name differs and announces it through screenAppeared(). The session's
 * flags and the sheets are tied both ways, so either side can open or close a sheet. The
 * constructor makes these connections before it builds the first screen, and showEvent() passes on
 * flags that were set earlier.
 */
#include "app/ContentView.h"

#include "app/NewPasswordView.h"
#include "app/ProfileLoadNoticeViewModel.h"
#include "app/SidebarView.h"
#include "features/csv/CSVUploadView.h"
#include "features/dashboard/DashboardView.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/onboarding/OnboardingTooltipView.h"
#include "features/onboarding/OnboardingView.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/search/ExploreInvestorsView.h"
#include "features/shortlist/InvestorTableView.h"
#include "models/Palette.h"
#include "models/SidebarSelection.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "services/tour/OnboardingTooltipManager.h"
#include "ui/NoticeStrip.h"
#include "ui/PillButton.h"
#include "ui/SheetPresenter.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

ContentView::ContentView(const SessionServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::make_unique<SessionServicesScope>(services))
    , m_viewModel(new ContentViewModel(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_sidebar(new SidebarView(m_viewModel->selection(), this))
    , m_detailArea(new QWidget(this))
    , m_detailLayout(new QVBoxLayout(m_detailArea))
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(minimumContentSize);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::pureWhite());
    background.setColor(QPalette::Highlight, Palette::accentOrange());
    setPalette(background);

    m_detailArea->setObjectName(QStringLiteral("detailArea"));
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter->setObjectName(QStringLiteral("contentSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detailArea);
    m_splitter->setStretchFactor(0, 0);
    // Extra width goes to the detail area; the sidebar keeps its own when the window grows.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({SidebarView::minimumColumnWidth + 40, 1000});
    m_splitter->setHandleWidth(1);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(Palette::paleGray().name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_viewModel->selection(), &SidebarSelection::changed, this, &ContentView::refreshDetail);
    // Connected before refreshDetail() below, or the tour manager would miss the first screen's
    // name.
    connect(this, &ContentView::screenAppeared, &OnboardingTooltipManager::shared(), &OnboardingTooltipManager::setCurrentView);
    connect(m_viewModel, &ContentViewModel::isSidebarVisibleChanged, this, &ContentView::applySidebarVisibility);
    bindSheets();
    buildProfileNotice();
    refreshDetail();
    // Made after the first refreshDetail(), by which time the manager has been told which screen
    // is up.
    new OnboardingTooltipView(&OnboardingTooltipManager::shared(), this);
}

void ContentView::buildProfileNotice()
{
    m_profileNoticeModel = new ProfileLoadNoticeViewModel(this);
    m_profileNotice = new NoticeStrip(m_detailArea);
    m_profileNotice->setObjectName(QStringLiteral("profileLoadNotice"));
    // A strip as tall as its text: the screen below keeps the rest of the height.
    m_profileNotice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    PillButton *retry = m_profileNotice->action(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("profileLoadRetryButton"));
    connect(retry, &QPushButton::clicked, m_profileNoticeModel, &ProfileLoadNoticeViewModel::retry);
    connect(m_profileNoticeModel, &ProfileLoadNoticeViewModel::messageChanged, this, &ContentView::refreshProfileNotice);
    connect(m_profileNoticeModel, &ProfileLoadNoticeViewModel::isRetryingChanged, this, &ContentView::refreshProfileNotice);
    auto *row = new QVBoxLayout;
    row->setContentsMargins(16, 12, 16, 4);
    row->addWidget(m_profileNotice);
    buildOnboardingNotice(row);
    buildQuitNotice(row);
    buildKeptTypingNotice(row);
    // The strips stack in the order they were added: profile, onboarding, quitting, then
    // unreadable typing. Index 0 puts them above the screen, which refreshDetail() appends at the
    // end of the layout.
    m_detailLayout->insertLayout(0, row);
    refreshProfileNotice();
}

void ContentView::buildOnboardingNotice(QVBoxLayout *row)
{
    m_onboardingNotice = new NoticeStrip(m_detailArea);
    m_onboardingNotice->setObjectName(QStringLiteral("onboardingFailureNotice"));
    m_onboardingNotice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_onboardingNotice->setVisible(false);
    PillButton *reopen = m_onboardingNotice->action(QStringLiteral("Complete onboarding"));
    reopen->setObjectName(QStringLiteral("onboardingFailureReopen"));
    // Raising the flag also presents the sheet, through the connection in bindSheets(), and hides
    // this strip through the one below.
    connect(reopen, &QPushButton::clicked, this, [] { SessionServices::currentSession().setShowOnboarding(true); });
    connect(&SessionServices::currentSession(), &AuthService::showOnboardingChanged, m_onboardingNotice, [this](bool shown) {
        if (shown)
            m_onboardingNotice->setVisible(false);
    });
    NotificationCenter::shared().observe(OnboardingViewModel::completionFailedNotification, m_onboardingNotice,
                                         [this](const QVariantMap &info) { showOnboardingFailure(info.value(QStringLiteral("message")).toString()); });
    row->addWidget(m_onboardingNotice);
}

void ContentView::buildQuitNotice(QVBoxLayout *row)
{
    m_quitNotice = new NoticeStrip(m_detailArea);
    m_quitNotice->setObjectName(QStringLiteral("quitResearchNotice"));
    m_quitNotice->setTone(NoticeStrip::Tone::Information);
    m_quitNotice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_quitNotice->setMessage(researchStopsOnQuitText());
    m_quitNotice->setVisible(false);
    row->addWidget(m_quitNotice);
}

void ContentView::buildKeptTypingNotice(QVBoxLayout *row)
{
    // Read once while the view is built: an empty text means there is nothing to report, and no
    // strip is made.
    const QString unreadable = SessionServices::currentUnsavedWork().unreadableKept();
    if (unreadable.isEmpty())
        return;
    auto *notice = new NoticeStrip(m_detailArea);
    notice->setObjectName(QStringLiteral("keptTypingUnreadableNotice"));
    notice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    notice->setMessage(unreadable);
    PillButton *dismiss = notice->action(QStringLiteral("OK"));
    dismiss->setObjectName(QStringLiteral("keptTypingUnreadableOk"));
    connect(dismiss, &QPushButton::clicked, notice, &QWidget::hide);
    row->addWidget(notice);
}

QString ContentView::researchStopsOnQuitText()
{
    return QStringLiteral("Dorizozo is quitting, so the research under way stops now. The investors researched so far are kept; "
                          "the others wait to be researched the next time you start research.");
}

void ContentView::showQuitting()
{
    // The text tells of research being stopped, so it appears only when RunCenter reports research
    // as held.
    if (RunCenter::shared().isResearchHeld())
        m_quitNotice->setVisible(true);
}

void ContentView::showOnboardingFailure(const QString &message)
{
    m_onboardingNotice->setMessage(message);
    // With onboarding open the strip stays hidden, as its button would only ask for what is
    // already showing.
    m_onboardingNotice->setVisible(!SessionServices::currentSession().showOnboarding());
}

void ContentView::refreshProfileNotice()
{
    const QString message = m_profileNoticeModel->message();
    m_profileNotice->setMessage(message);
    m_profileNotice->setVisible(!message.isEmpty());
    const bool retrying = m_profileNoticeModel->isRetrying();
    PillButton *retry = m_profileNotice->action(retrying ? QStringLiteral("Retrying…") : QStringLiteral("Retry"));
    // Disabled during a retry so that a second click cannot start another.
    retry->setEnabled(!retrying);
}

void ContentView::refreshDetail()
{
    // m_hasShownScreen makes the first call build a screen whatever its name, so the name
    // comparison counts only from the second call on.
    const ContentViewModel::DetailChoice choice = m_viewModel->currentDetail();
    // The same name keeps the shown screen and its state, whatever the entry's id or icon.
    if (m_hasShownScreen && choice.tourName == m_shownScreenName)
        return;
    if (m_detail) {
        m_detailLayout->removeWidget(m_detail);
        // Deleted later because the change may have started in the old screen itself, which then
        // still has code to return to: CSVUploadView, for one, is handed the selection.
        m_detail->deleteLater();
    }
    m_detail = buildScreen(choice);
    m_detailLayout->addWidget(m_detail);
    m_hasShownScreen = true;
    m_shownScreenName = choice.tourName;
    // Emitted last, so a listener that leads back here finds the new name recorded and does not
    // build the screen twice.
    Q_EMIT screenAppeared(choice.tourName);
}

// Builds a new widget on every call, so a screen that was left and is chosen again does not get
// its old widget back. Each is a child of m_detailArea, and a choice whose case does not return
// ends in the placeholder.
QWidget *ContentView::buildScreen(const ContentViewModel::DetailChoice &choice)
{
    switch (choice.screen) {
    case ContentViewModel::DetailScreen::Dashboard:
        return new DashboardView(m_detailArea);
    case ContentViewModel::DetailScreen::ExploreInvestors:
        return new ExploreInvestorsView(m_detailArea);
    case ContentViewModel::DetailScreen::CSVUpload:
        return new CSVUploadView(m_viewModel->selection(), m_detailArea);
    case ContentViewModel::DetailScreen::InvestorTable:
        return new InvestorTableView(m_detailArea);
    case ContentViewModel::DetailScreen::InvestorOutreach:
        return new InvestorOutreachView(nullptr, m_detailArea);
    case ContentViewModel::DetailScreen::OutreachCampaign:
        return new OutreachCampaignView(m_detailArea);
    case ContentViewModel::DetailScreen::LinkedInInbox:
        return new LinkedInInboxView(m_detailArea);
    case ContentViewModel::DetailScreen::NotImplemented:
        break;
    }
    auto *placeholder = TextStyle::label(QStringLiteral("View not implemented"), 13, QFont::Normal, Palette::inkBlack(), m_detailArea);
    placeholder->setObjectName(QStringLiteral("viewNotImplemented"));
    placeholder->setAlignment(Qt::AlignCenter);
    return placeholder;
}

// Ties each sheet to its flag in both directions: the session's change signal presents or closes
// the sheet, and presentedChanged writes the flag back, so a sheet closed by its own view does not
// leave the flag raised.
void ContentView::bindSheets()
{
    AuthService &auth = SessionServices::currentSession();
    m_onboardingSheet = new SheetPresenter(QStringLiteral("ContentView_Onboarding"), this, [this] {
        // Each run of this builder makes a new view, but the model comes from onboardingModel()
        // and outlives the sheet, so an unfinished onboarding keeps what its model holds.
        auto *onboarding = new OnboardingView(onboardingModel());
        connect(onboarding, &OnboardingView::dismissRequested, m_onboardingSheet, [this] { m_onboardingSheet->setPresented(false); });
        return onboarding;
    });
    m_onboardingSheet->setCardOverWindow(true);
    connect(&auth, &AuthService::showOnboardingChanged, m_onboardingSheet, &SheetPresenter::setPresented);
    connect(m_onboardingSheet, &SheetPresenter::presentedChanged, this, [this](bool presented) {
        // The flag is written first, so it is already cleared when the view model hears of the
        // closing.
        SessionServices::currentSession().setShowOnboarding(presented);
        if (!presented)
            m_viewModel->onboardingSheetClosed();
    });

    m_newPasswordSheet = new SheetPresenter(QStringLiteral("ContentView_NewPassword"), this, [this] {
        auto *form = new NewPasswordView;
        connect(form, &NewPasswordView::dismissRequested, m_newPasswordSheet, [this] { m_newPasswordSheet->setPresented(false); });
        return form;
    });
    connect(&auth, &AuthService::showNewPasswordViewChanged, m_newPasswordSheet, &SheetPresenter::setPresented);
    connect(m_newPasswordSheet, &SheetPresenter::presentedChanged, this, [](bool presented) { SessionServices::currentSession().setShowNewPasswordView(presented); });
}

// Creates the model on first use and hands out the same one until it completes; then
// m_onboardingModel is cleared and the next call makes a new one.
OnboardingViewModel *ContentView::onboardingModel()
{
    if (!m_onboardingModel) {
        auto *model = new OnboardingViewModel(this);
        // A completed onboarding starts afresh when it is ever shown again; the finished model
        // stays with this window, as its closing sheet may still draw it.
        connect(model, &OnboardingViewModel::completed, this, [this, model] {
            // A late signal from an older, finished model must not drop the one in use now.
            if (m_onboardingModel == model)
                m_onboardingModel.clear();
        });
        m_onboardingModel = model;
    }
    return m_onboardingModel;
}

// Deletes the children in the destructor's body, while this class's members still exist. Left to
// QWidget's destructor, they would go after m_services and after the members their handlers read
// through this.
ContentView::~ContentView()
{
    // One at a time: a child may take others with it.
    while (!children().isEmpty())
        delete children().constFirst();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; appear() is kept for shows the program asked for.
    if (event->spontaneous())
        return;
    m_viewModel->appear();
    // Flags raised before the window existed are presented as soon as it is on screen.
    m_onboardingSheet->setPresented(SessionServices::currentSession().showOnboarding());
    m_newPasswordSheet->setPresented(SessionServices::currentSession().showNewPasswordView());
}

void ContentView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Mirrors showEvent(): a minimised window does not count as gone, as no appear() would follow
    // when it is restored.
    if (!event->spontaneous())
        m_viewModel->disappear();
}

void ContentView::applySidebarVisibility(bool visible)
{
    // Hiding keeps the sidebar and its state; the splitter gives its width to the detail area
    // until it is shown again.
    m_sidebar->setVisible(visible);
}
