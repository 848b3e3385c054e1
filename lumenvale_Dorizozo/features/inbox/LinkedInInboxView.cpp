/*
 * Lays out the inbox screen and keeps it in step with its view model, which holds the state.
 * Showing the screen starts a sync and a set-up check; the check's signal leads to showInboxSetup,
 * which shows the wizard, the failure row or neither. Finishing the wizard calls back into the
 * view model, and the resulting state change takes the wizard down again. The link popup follows
 * the same pattern with its own signal. The link popup is built before the wizard's overlay, so
 * its first update runs while that overlay is still null.
 */
#include "features/inbox/LinkedInInboxView.h"

#include "features/inbox/ConversationListColumn.h"
#include "features/inbox/ConversationPane.h"
#include "features/inbox/InboxAgentControls.h"
#include "features/inbox/LinkedInInboxOnboardingView.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "features/inbox/LinkedInURLInputPopupView.h"
#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/OverlayHost.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

LinkedInInboxView::LinkedInInboxView(QWidget *parent)
    : LinkedInInboxView(new LinkedInInboxViewModel, parent)
{
}

// The controls, the list and the pane start as null because they are built in the body, once the
// view model belongs to the screen.
LinkedInInboxView::LinkedInInboxView(LinkedInInboxViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_controls(nullptr)
    , m_list(nullptr)
    , m_pane(nullptr)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
    // From here the view model is deleted with the screen, so a caller that passed one in must not
    // delete it or keep using it afterwards.
    m_viewModel->setParent(this);
    setObjectName(QStringLiteral("linkedInInboxView"));
    setMinimumSize(700, 500);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(colors);

    m_controls = new InboxAgentControls(m_viewModel, this);
    m_list = new ConversationListColumn(m_viewModel, this);
    m_pane = new ConversationPane(m_viewModel, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_controls);
    layout->addWidget(buildSetupFailure());
    m_splitter->setObjectName(QStringLiteral("inboxSplitter"));
    m_splitter->setChildrenCollapsible(false);
    // The list is 150 to 300 points wide with its margins, and never narrower than its
    // buttons' titles; the pane at least 400.
    QWidget *listSlot = cardSlot(m_list, QMargins(32, 12, 16, 12), 4);
    // The 48 is the slot's left and right margins, 32 + 16. A size hint of 260 gives a range of
    // 260 to 348; a hint of 400 gives 400 for both, because the maximum must not fall below the
    // minimum.
    const int listWidth = std::max(150 + 48, listSlot->minimumSizeHint().width());
    listSlot->setMinimumWidth(listWidth);
    listSlot->setMaximumWidth(std::max(300 + 48, listWidth));
    QWidget *paneSlot = cardSlot(m_pane, QMargins(16, 12, 12, 12), 0);
    paneSlot->setMinimumWidth(400);
    m_splitter->addWidget(listSlot);
    m_splitter->addWidget(paneSlot);
    // Extra width from a larger window goes to the conversation pane, while the list keeps its
    // size.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({std::max(228, listWidth), 800});
    layout->addWidget(m_splitter, 1);

    auto *run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    run->setContext(Qt::WindowShortcut);
    connect(run, &QShortcut::activated, m_controls, &InboxAgentControls::pressRunButton);
    buildLinkPopup();

    // Above the link popup: the dimming over a white wash that stands in for the translucent material.
    m_wizardOverlay = new OverlayHost(this, QColor(109, 109, 109, 178));
    m_wizardOverlay->setObjectName(QStringLiteral("inboxSetupOverlay"));
    m_wizardOverlay->setClosesOnBackdropClick(false);
    m_wizardOverlay->setFadeDuration(200);
    // Connected last, since showInboxSetup uses the failure row and the wizard's overlay without
    // checking them for null.
    connect(m_viewModel, &LinkedInInboxViewModel::inboxSetupStateChanged, this, &LinkedInInboxView::showInboxSetup);
}

QWidget *LinkedInInboxView::buildSetupFailure()
{
    m_setupFailure = new QWidget(this);
    m_setupFailure->setObjectName(QStringLiteral("inboxSetupCheckFailure"));
    auto *row = new QHBoxLayout(m_setupFailure);
    row->setContentsMargins(32, 8, 16, 0);
    row->setSpacing(12);
    m_setupFailureText = TextStyle::label(QString(), 13, QFont::Medium, Palette::systemRed(), m_setupFailure);
    m_setupFailureText->setWordWrap(true);
    row->addWidget(m_setupFailureText, 1);
    auto *retry = new PillButton(QStringLiteral("Retry"), PillButton::retry(), m_setupFailure);
    retry->setObjectName(QStringLiteral("inboxSetupRetryButton"));
    connect(retry, &QPushButton::clicked, m_viewModel, [this] { m_viewModel->retryLoad(); });
    row->addWidget(retry);
    // A hidden widget takes no room in the layout, so the controls and the splitter sit together
    // until a check fails.
    m_setupFailure->hide();
    return m_setupFailure;
}

// The cast also gives null when the overlay holds no card.
LinkedInInboxOnboardingView *LinkedInInboxView::wizard() const
{
    return qobject_cast<LinkedInInboxOnboardingView *>(m_wizardOverlay->card());
}

void LinkedInInboxView::showInboxSetup()
{
    const LinkedInInboxViewModel::InboxSetupState state = m_viewModel->inboxSetupState();
    const bool failed = state == LinkedInInboxViewModel::InboxSetupState::CheckFailed;
    m_setupFailure->setVisible(failed);
    if (failed)
        m_setupFailureText->setText(QStringLiteral("Could not check your inbox set-up: ") + m_viewModel->inboxSetupError());
    const bool pending = state == LinkedInInboxViewModel::InboxSetupState::Pending;
    // A wizard already on screen is kept, along with the step it has reached; a fresh one is built
    // for each new presentation.
    if (pending && !m_wizardOverlay->isPresented()) {
        LinkedInInboxViewModel *model = m_viewModel;
        auto *steps = new LinkedInInboxOnboardingViewModel(model->account(), model->bridge());
        m_wizardOverlay->setCard(new LinkedInInboxOnboardingView(steps, [model] { model->handleLinkedInOnboardingComplete(); }));
    }
    // States other than Pending take the wizard down, a failed check included.
    m_wizardOverlay->setPresented(pending);
    m_wizardOverlay->raise();
}

// A rounded grey card holding one half of the screen, inset in its splitter slot.
QWidget *LinkedInInboxView::cardSlot(QWidget *content, const QMargins &margins, int inset)
{
    auto *slot = new QWidget(m_splitter);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(margins);
    auto *card = new CardFrame(slot, Palette::lightGray(), Palette::silverGray(), 16);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(inset, inset, inset, inset);
    // The list and the pane were created as children of the screen; this moves them into their
    // card.
    content->setParent(card);
    inside->addWidget(content);
    layout->addWidget(card);
    return slot;
}

void LinkedInInboxView::buildLinkPopup()
{
    m_linkOverlay = new OverlayHost(this, Palette::scrim());
    m_linkOverlay->setObjectName(QStringLiteral("linkedInURLOverlay"));
    m_linkOverlay->setClosesOnBackdropClick(false);
    m_linkOverlay->setFadeDuration(200);
    LinkedInInboxViewModel *model = m_viewModel;
    // The popup reads and writes its text through these callbacks, so the view model holds the
    // text, and its change signal brings the popup up to date.
    m_linkPopup = new LinkedInURLInputPopupView([model] { return model->linkedInURLInput(); },
                                                [model](const QString &text) { model->setLinkedInURLInput(text); },
                                                [model] { model->cancelLinkedInURLInput(); }, [model] { model->saveLinkedInURLAndRunAgent(); });
    m_linkOverlay->setCard(m_linkPopup);
    connect(m_viewModel, &LinkedInInboxViewModel::showingLinkedInURLPopupChanged, this, &LinkedInInboxView::showLinkPopup);
    connect(m_viewModel, &LinkedInInboxViewModel::linkedInURLInputChanged, m_linkPopup, &LinkedInURLInputPopupView::showBoundText);
    // Catches up with a view model that was already asking for the link when it was handed over.
    showLinkPopup();
}

void LinkedInInboxView::showLinkPopup()
{
    const bool showing = m_viewModel->showingLinkedInURLPopup();
    // The view model signals even when the value stays the same, so the popup is prepared only on
    // the way from hidden to shown.
    if (showing && !m_linkOverlay->isPresented())
        m_linkPopup->present();
    m_linkOverlay->setPresented(showing);
    // The set-up wizard stays above the popup.
    if (m_wizardOverlay)
        m_wizardOverlay->raise();
}

void LinkedInInboxView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored; they start no new sync or check.
    if (!event->spontaneous()) {
        m_viewModel->onAppear();
        m_viewModel->checkLinkedInOnboardingStatus();
    }
}
