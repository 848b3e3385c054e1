/*
 * Draws the settings window and runs its closing, while the view model holds the state that
 * decides what is shown. A click sets a flag or the section on the view model, whose signal then
 * opens a sheet or swaps the page. Showing the widget makes the view model load the profile. A
 * close by the user goes through sheetCloseRequested, which either allows it at once or starts a
 * save that closes the sheet itself later. The coroutines may outlive the widget, so they check a
 * guarded pointer after each wait before they touch a member.
 */
#include "features/settings/ProfileView.h"

#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "features/profile/store/ProfileViewModel.h"
#include "features/settings/AutomationSafetyView.h"
#include "features/settings/DragHandleView.h"
#include "features/settings/InboxSettingsPlaceholderView.h"
#include "features/settings/KnowledgeBasePlaceholderView.h"
#include "features/settings/PermissionsView.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsMenuView.h"
#include "features/settings/SettingsProfileDetailView.h"
#include "features/settings/SystemLogsPopupView.h"
#include "features/settings/WindowFrameKeeper.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "services/infra/ScreenSizeManager.h"
#include "services/infra/UpdateManager.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/QuestionBox.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ProfileView::ProfileView(std::optional<SettingsSection> initialSection, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new ProfileWindowViewModel(initialSection, this))
    , m_frameKeeper(new WindowFrameKeeper(this))
    , m_panel(new CardFrame(this, Palette::pureWhite(), Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.25), panelCornerRadius))
{
    setObjectName(QStringLiteral("profileView"));
    setFocusPolicy(Qt::StrongFocus);
    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_panel, 0, Qt::AlignCenter);
    m_panel->setObjectName(QStringLiteral("settingsPanel"));
    m_panel->setFixedSize(panelWidth, panelHeight);
    m_panelLayout = new QVBoxLayout(m_panel);
    // The lock button stands 20 points from the panel's bottom and right edges, clear of the
    // rounded corners.
    m_panelLayout->setContentsMargins(1, 1, 1, lockButtonInset);
    m_panelLayout->setSpacing(0);
    // The header takes index 0 and the footer index 1. showPage inserts at index 1, which moves
    // the footer below the page, so both must be in the layout before the first page.
    m_panelLayout->addWidget(buildHeader());
    m_panelLayout->addWidget(buildFooter());

    m_systemLogsSheet = new SheetPresenter(QStringLiteral("ProfileView_SystemLogs"), this, [this] { return new SystemLogsPopupView(m_viewModel); });
    // Flag and sheet are tied both ways: the flag presents the sheet, and a sheet that goes away
    // clears the flag. The echo ends in the view model's setter, which emits nothing for an
    // unchanged value.
    connect(m_viewModel, &ProfileWindowViewModel::showingSystemLogsPopupChanged, m_systemLogsSheet, &SheetPresenter::setPresented);
    connect(m_systemLogsSheet, &SheetPresenter::presentedChanged, m_viewModel, &ProfileWindowViewModel::setShowingSystemLogsPopup);
    m_permissionsSheet = new SheetPresenter(QStringLiteral("ProfileView_Permissions"), this, [] { return new PermissionsView; });
    connect(m_viewModel, &ProfileWindowViewModel::showPermissionsChanged, m_permissionsSheet, &SheetPresenter::setPresented);
    connect(m_permissionsSheet, &SheetPresenter::presentedChanged, m_viewModel, [this](bool presented) {
        m_viewModel->setShowPermissions(presented);
        if (!presented)
            ScreenSizeManager::shared().restoreWindowFrame(WindowFrameKeeper::frameKey);
    });

    connect(m_viewModel, &ProfileWindowViewModel::selectedSectionChanged, this, &ProfileView::showPage);
    connect(m_viewModel->store(), &ProfileViewModel::showErrorChanged, this, &ProfileView::showErrorAlert);
    m_viewModel->store()->setConflictQuestion(ChangedElsewhereQuestion::over(this));
    // No section is selected yet, so this first page is the menu. An initial section is applied by
    // appear() when the widget is shown, and reaches showPage through the signal connected above.
    showPage();
}

ProfileView::~ProfileView() = default;

QWidget *ProfileView::buildHeader()
{
    auto *header = new QWidget(m_panel);
    header->setObjectName(QStringLiteral("settingsHeader"));
    header->setStyleSheet(QStringLiteral("#settingsHeader { background: white; border-bottom: 1px solid rgba(209,213,219,0.2);"
                                         " border-top-left-radius: 18px; border-top-right-radius: 18px; }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(28, 12, 28, 12);
    row->setSpacing(8);
    QLabel *version = TextStyle::label(QStringLiteral("v") + UpdateManager::appVersionString(), 12, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), header);
    version->setObjectName(QStringLiteral("versionLabel"));
    row->addWidget(version);
    auto *update = new QToolButton(header);
    update->setObjectName(QStringLiteral("checkForUpdatesButton"));
    update->setAutoRaise(true);
    update->setToolTip(QStringLiteral("Check for updates"));
    update->setIcon(Icons::named(QStringLiteral("arrow.clockwise"), Palette::accentOrange()));
    update->setIconSize({12, 12});
    UpdateManager &updates = UpdateManager::shared();
    // The button shows only while a check is possible: it is set once here, then again on each
    // change signal.
    update->setVisible(updates.canCheckForUpdates());
    connect(&updates, &UpdateManager::canCheckForUpdatesChanged, update, [update, &updates] { update->setVisible(updates.canCheckForUpdates()); });
    connect(update, &QToolButton::clicked, this, [version] {
        version->setText(QStringLiteral("v") + UpdateManager::appVersionString());
        UpdateManager::shared().forceUpdateCheck(true);
    });
    row->addWidget(update);
    row->addStretch(1);
    // The window has no Save: it says so beside its close button, then there that it saves.
    m_saveHint = TextStyle::label(saveHintText(), 12, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), header);
    m_saveHint->setObjectName(QStringLiteral("settingsSaveHint"));
    row->addWidget(m_saveHint);
    m_saveState = TextStyle::label(QString(), 12, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), header);
    m_saveState->setObjectName(QStringLiteral("settingsSaveState"));
    // The save state starts hidden, and from then on showSaveState shows either it or the hint.
    m_saveState->hide();
    row->addWidget(m_saveState);
    row->addSpacing(8);
    row->addWidget(new DragHandleView(header));
    row->addSpacing(4);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("settingsCloseButton"));
    close->setIcon(Icons::named(QStringLiteral("xmark"), colorFromHex(QStringLiteral("111827"))));
    close->setIconSize({14, 14});
    close->setFixedSize(34, 34);
    close->setStyleSheet(QStringLiteral("QToolButton { background: #F4F4F4; border: 1px solid rgba(209,213,219,0.3); border-radius: 17px; }"));
    connect(close, &QToolButton::clicked, this, &ProfileView::requestClose);
    row->addWidget(close);
    return header;
}

// The strip under the pages that holds the system-log lock button, so the button never lies
// over a page's content or its scroll bar.
QWidget *ProfileView::buildFooter()
{
    auto *footer = new QWidget(m_panel);
    footer->setObjectName(QStringLiteral("settingsFooter"));
    auto *row = new QHBoxLayout(footer);
    // The panel's layout already keeps 1 on the right, so 20 - 1 = 19 here puts the button 20 from
    // the panel's edge.
    row->setContentsMargins(0, 8, lockButtonInset - 1, 0);
    row->addStretch(1);
    m_lockButton = new QToolButton(footer);
    m_lockButton->setObjectName(QStringLiteral("systemLogsButton"));
    m_lockButton->setAutoRaise(true);
    m_lockButton->setIcon(Icons::named(QStringLiteral("lock.shield"), Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.7)));
    m_lockButton->setIconSize({16, 16});
    m_lockButton->setFixedSize(32, 32);
    m_lockButton->setStyleSheet(QStringLiteral("QToolButton { background: rgba(244,244,244,0.85); border: none; border-radius: 16px; }"));
    connect(m_lockButton, &QToolButton::clicked, m_viewModel, [this] { m_viewModel->setShowingSystemLogsPopup(true); });
    row->addWidget(m_lockButton);
    return footer;
}

void ProfileView::showPage()
{
    // The old page may itself have caused this change through the view model it was given, so it
    // is deleted from the event loop and not under its own running handler. Hiding it first takes
    // it out of the layout's space until then.
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    const std::optional<SettingsSection> section = m_viewModel->selectedSection();
    // No selected section stands for the menu.
    if (!section) {
        m_page = new SettingsMenuView(m_viewModel);
    } else {
        switch (*section) {
        case SettingsSection::profile:
            m_page = new SettingsProfileDetailView(m_viewModel);
            break;
        case SettingsSection::automationSafety:
            m_page = new AutomationSafetyView(m_viewModel);
            break;
        case SettingsSection::inboxSettings:
            m_page = new InboxSettingsPlaceholderView(m_viewModel, ProfileWindowViewModel::linkedinHelpText);
            break;
        case SettingsSection::knowledgeBase:
            m_page = new KnowledgeBasePlaceholderView(m_viewModel);
            break;
        }
    }
    // Between the header and the lock button's strip.
    m_panelLayout->insertWidget(1, m_page, 1);
    m_page->show();
}

// Follows the store's error flag. An error raised while the question is still open does not open a
// second one, and the flag going back to false needs nothing here.
void ProfileView::showErrorAlert(bool shown)
{
    if (shown && !m_askingAboutFailedSave)
        askAboutFailedSave();
}

// Asks about the store's error and waits for the answer. View and store are guarded separately, as
// either may be gone by then.
QCoro::Task<> ProfileView::askAboutFailedSave()
{
    QPointer<ProfileView> self(this);
    QPointer<ProfileViewModel> store = m_viewModel->store();
    QuestionBox::Question question;
    question.objectName = QStringLiteral("settingsErrorAlert");
    // Settings save as they close; any other failure is of their load.
    const bool closing = m_viewModel->isClosing();
    // The closing state is read before the wait and kept, because closeByUser clears it once the
    // save has returned, which can be before the founder answers.
    question.title = closing ? QStringLiteral("Settings Not Saved") : QStringLiteral("Settings Not Loaded");
    question.text = store->errorMessage();
    question.buttons = {{QStringLiteral("OK"), QMessageBox::RejectRole, QStringLiteral("errorOkButton")}};
    if (closing)
        question.buttons.append({QStringLiteral("Close without saving"), QMessageBox::DestructiveRole, QStringLiteral("closeWithoutSavingButton")});
    m_askingAboutFailedSave = true;
    const std::optional<int> answer = co_await QuestionBox::ask(this, question);
    // The error flag is cleared even when this view is gone, so that a later failure can raise it
    // again.
    if (store)
        store->setShowError(false);
    if (!self)
        co_return;
    m_askingAboutFailedSave = false;
    // Answer 1 is the second button, which is offered only while closing. OK, or no answer at all,
    // leaves the window open with its edits.
    if (closing && answer == 1) {
        // Marked closed first, so closeAfterSave stops after its wait and sheetClosingFromOutside
        // starts no save for the edits being dropped.
        m_closed = true;
        m_viewModel->store()->discardEdits();
        closeSheet();
    }
}

void ProfileView::requestClose()
{
    if (sheetCloseRequested())
        closeSheet();
}

// Returns true only when the sheet may go right now. False while a save runs means that the close
// is already under way; false after starting closeAfterSave means that the coroutine will close
// the sheet itself if the save succeeds.
bool ProfileView::sheetCloseRequested()
{
    if (m_viewModel->isClosing())
        return false;
    if (!m_viewModel->needsSave()) {
        m_closed = true;
        return true;
    }
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped.
    closeAfterSave();
    return false;
}

QCoro::Task<> ProfileView::closeAfterSave()
{
    QPointer<ProfileView> self(this);
    showSaveState(QStringLiteral("Saving…"));
    const bool closable = co_await m_viewModel->closeByUser();
    // The window may have been closed during the save, from outside or without saving, and then
    // nothing is left to do.
    if (!self || m_closed)
        co_return;
    if (!closable) {
        // The save did not go through, so the header returns to its hint and the window stays
        // usable.
        showSaveState(QString());
        co_return;
    }
    m_closed = true;
    // The founder reads that the edits were kept before the window goes.
    showSaveState(QStringLiteral("Saved"));
    // With this view as context, the timer lapses if the view is deleted before the notice ends.
    QTimer::singleShot(DelayScale::scaledMs(savedNoticeMs), this, [this] {
        // What was typed meanwhile is saved as well before the window goes.
        if (!m_viewModel->needsSave()) {
            closeSheet();
            return;
        }
        // Reset before the next round: left at true, that round would return right after its save
        // and never close the window.
        m_closed = false;
        closeAfterSave();
    });
}

// Empty words bring the hint back; any other words replace it.
void ProfileView::showSaveState(const QString &words)
{
    m_saveState->setText(words);
    m_saveState->setVisible(!words.isEmpty());
    m_saveHint->setVisible(words.isEmpty());
}

QString ProfileView::saveHintText()
{
    return QStringLiteral("Your changes are saved when you close Settings.");
}

// The sheet is going whatever happens here, so a needed save is only started, not awaited. A close
// already settled by this view is skipped, which avoids a second save.
void ProfileView::sheetClosingFromOutside()
{
    if (m_closed)
        return;
    m_closed = true;
    m_viewModel->closeFromOutside();
}

void ProfileView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 102 out of 255 dims what lies behind by 40 percent.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

void ProfileView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing on to the parent widget. Presses that the panel's
    // children leave unhandled can arrive here too, so the position decides whether the backdrop
    // was hit.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        requestClose();
}

void ProfileView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising. Without
    // this test each of them would force a reload and open the initial section again.
    if (event->spontaneous())
        return;
    m_viewModel->appear();
    m_frameKeeper->start();
}

void ProfileView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising leaves the frame keeper running, matching showEvent, which does not start it
    // again on restore.
    if (!event->spontaneous())
        m_frameKeeper->stop();
}
