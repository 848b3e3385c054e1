#include "app/SidebarView.h"

#include "app/SidebarRow.h"
#include "app/SidebarViewModel.h"
#include "app/UnsavedEditsPrompt.h"
#include "features/pitchdeck/PitchDeckReviewOpener.h"
#include "features/settings/FeedbackCard.h"
#include "features/settings/ProfileView.h"
#include "models/Palette.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/Icons.h"
#include "ui/SheetPresenter.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

SidebarView::SidebarView(SidebarSelection *selection, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new SidebarViewModel(selection, this))
{
    setObjectName(QStringLiteral("sidebarView"));
    setMinimumWidth(minimumColumnWidth);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(background);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildToolbar());

    auto *column = new QVBoxLayout;
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    const QList<SidebarItem> &items = m_viewModel->items();
    for (int row = 0; row < items.size(); ++row) {
        auto *button = new SidebarRow(items[row].name(), items[row].systemImage(), this);
        button->setObjectName(QStringLiteral("sidebarRow_%1").arg(items[row].name()));
        connect(button, &QAbstractButton::clicked, m_viewModel, [this, row] { m_viewModel->tapRow(row); });
        m_rows << button;
        column->addWidget(button);
    }
    column->addSpacing(40);
    auto *feedback = new QHBoxLayout;
    feedback->setContentsMargins(16, 0, 16, 0);
    feedback->addWidget(new FeedbackCard(this));
    column->addLayout(feedback);
    column->addStretch(1);
    outer->addLayout(column, 1);

    m_profileSheet = new SheetPresenter(QStringLiteral("SidebarView_Profile"), this, [] { return new ProfileView; });
    m_profileSheet->setCoversWindow(true);
    m_profileSheet->setObjectName(QStringLiteral("profileSheet"));
    connect(m_viewModel, &SidebarViewModel::showProfileChanged, m_profileSheet, &SheetPresenter::setPresented);
    connect(m_profileSheet, &SheetPresenter::presentedChanged, m_viewModel, &SidebarViewModel::setShowProfile);

    connect(m_viewModel, &SidebarViewModel::highlightChanged, this, &SidebarView::refreshHighlight);
    refreshHighlight();
}

QWidget *SidebarView::buildToolbar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 8, 8);
    row->addStretch(1);
    auto *deckReview = new QToolButton(bar);
    deckReview->setObjectName(QStringLiteral("pitchDeckReviewButton"));
    deckReview->setToolTip(QStringLiteral("Pitch deck review"));
    deckReview->setAutoRaise(true);
    deckReview->setFixedSize(32, 32);
    deckReview->setIconSize(QSize(16, 16));
    deckReview->setIcon(Icons::pixmap(QStringLiteral("doc.text.image"), QSize(16, 16), Palette::withOpacity(Palette::inkBlack(), 0.7), devicePixelRatioF()));
    deckReview->setCursor(Qt::PointingHandCursor);
    connect(deckReview, &QToolButton::clicked, this, [] { PitchDeckReviewOpener::shared().openForSignedInUser(); });
    row->addWidget(deckReview);
    auto *signOut = new QToolButton(bar);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    signOut->setToolTip(QStringLiteral("Sign Out"));
    signOut->setAutoRaise(true);
    signOut->setFixedSize(32, 32);
    signOut->setIconSize(QSize(16, 16));
    signOut->setIcon(Icons::pixmap(QStringLiteral("rectangle.portrait.and.arrow.right"), QSize(16, 16), Palette::withOpacity(Palette::inkBlack(), 0.7), devicePixelRatioF()));
    signOut->setCursor(Qt::PointingHandCursor);
    connect(signOut, &QToolButton::clicked, this, &SidebarView::confirmSignOut);
    row->addWidget(signOut);
    return bar;
}

void SidebarView::refreshHighlight()
{
    const int highlighted = m_viewModel->highlightedRow();
    for (int row = 0; row < m_rows.size(); ++row)
        m_rows[row]->setHighlighted(row == highlighted);
}

void SidebarView::confirmSignOut()
{
    if (m_signOutAlert)
        return;
    // Unsaved edits and typing are asked about instead: that question confirms the sign-out too.
    if (SessionServices::currentProfileDocument().hasUnsavedChanges() || !SessionServices::currentUnsavedWork().isEmpty()) {
        signOutAfterSettlingEdits();
        return;
    }
    m_signOutAlert = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Sign Out"), QStringLiteral("Are you sure you want to sign out?"), QMessageBox::NoButton, this);
    m_signOutAlert->setObjectName(QStringLiteral("signOutAlert"));
    m_signOutAlert->setInformativeText(m_viewModel->signOutStopsText());
    m_signOutAlert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = m_signOutAlert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("signOutCancelButton"));
    QPushButton *confirm = m_signOutAlert->addButton(QStringLiteral("Sign Out"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("signOutConfirmButton"));
    m_signOutAlert->setDefaultButton(cancel);
    connect(confirm, &QPushButton::clicked, m_viewModel, [viewModel = m_viewModel] { viewModel->signOut(); });
    m_signOutAlert->open();
}

QCoro::Task<> SidebarView::signOutAfterSettlingEdits()
{
    // The question is modal to the window, so no second one is asked meanwhile; the view model
    // is all the sign-out needs once it is answered.
    QPointer<SidebarViewModel> viewModel = m_viewModel;
    const bool settled = co_await UnsavedEditsPrompt::settle(window(), QStringLiteral("Sign Out"), m_viewModel->signOutStopsText());
    if (settled && viewModel)
        viewModel->signOut();
}
