#include "features/inbox/LinkedInInboxView.h"

#include "features/inbox/ConversationListColumn.h"
#include "features/inbox/ConversationPane.h"
#include "features/inbox/InboxAgentControls.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "features/inbox/LinkedInURLInputPopupView.h"
#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/OverlayHost.h"

#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

LinkedInInboxView::LinkedInInboxView(QWidget *parent)
    : LinkedInInboxView(new LinkedInInboxViewModel, parent)
{
}

LinkedInInboxView::LinkedInInboxView(LinkedInInboxViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_controls(nullptr)
    , m_list(nullptr)
    , m_pane(nullptr)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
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
    m_splitter->setObjectName(QStringLiteral("inboxSplitter"));
    m_splitter->setChildrenCollapsible(false);
    // The list is 150 to 300 points wide with its margins, the pane at least 400.
    QWidget *listSlot = cardSlot(m_list, QMargins(32, 12, 16, 12), 4);
    listSlot->setMinimumWidth(150 + 48);
    listSlot->setMaximumWidth(300 + 48);
    QWidget *paneSlot = cardSlot(m_pane, QMargins(16, 12, 12, 12), 0);
    paneSlot->setMinimumWidth(400);
    m_splitter->addWidget(listSlot);
    m_splitter->addWidget(paneSlot);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({228, 800});
    layout->addWidget(m_splitter, 1);

    auto *run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    run->setContext(Qt::WindowShortcut);
    connect(run, &QShortcut::activated, m_controls, &InboxAgentControls::pressRunButton);
    buildLinkPopup();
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
    m_linkPopup = new LinkedInURLInputPopupView([model] { return model->linkedInURLInput(); },
                                                [model](const QString &text) { model->setLinkedInURLInput(text); },
                                                [model] { model->cancelLinkedInURLInput(); }, [model] { model->saveLinkedInURLAndRunAgent(); });
    m_linkOverlay->setCard(m_linkPopup);
    connect(m_viewModel, &LinkedInInboxViewModel::showingLinkedInURLPopupChanged, this, &LinkedInInboxView::showLinkPopup);
    showLinkPopup();
}

void LinkedInInboxView::showLinkPopup()
{
    const bool showing = m_viewModel->showingLinkedInURLPopup();
    if (showing && !m_linkOverlay->isPresented())
        m_linkPopup->present();
    m_linkOverlay->setPresented(showing);
}

void LinkedInInboxView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_viewModel->onAppear();
}
