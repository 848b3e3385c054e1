// The sheets and separate windows as a founder's desktop shows them without a compositor (drawn
// only with --desktop, on each desktop size): the main window, the profile questionnaire that the first "Find Matches"
// opens, placed and sized by the window manager, then with a filled-in profile the settings sheet
// over the window on its menu and two pages, the first-run onboarding sheet with its industry
// picker open on a group, the quit question over the onboarding with answers typed, the deck
// review panel while "Re-analyze Deck" runs and when the stored review cannot be read, the column
// chooser of a file that is not UTF-8, the long list while a long research queue is read, the
// settings sheet whose save failed, and the sign-in screen's alert after a third wrong password.
#include "QueueBeingRead.h"
#include "ScreenGallery.h"
#include "StrayBytesExport.h"

#include "EmbeddedBackend.h"
#include "app/ContentView.h"
#include "app/LoginView.h"
#include "app/LoginViewModel.h"
#include "app/MainWindow.h"
#include "app/SidebarRow.h"
#include "app/UnsavedEditsPrompt.h"
#include "features/detail/InvestorDetailView.h"
#include "features/detail/InvestorDetailViewModel.h"
#include "models/Investor.h"
#include "features/onboarding/OnboardingView.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlay.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayView.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/ExploreInvestorsView.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "features/profile/store/ProfileViewModel.h"
#include "features/settings/ProfileView.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "platform/AppSettings.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/research/CsvFileNotice.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/ColumnSelectorPopupView.h"
#include "ui/SheetPresenter.h"
#include "support/TestProfileTables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <cmath>
#include <iostream>

namespace {

using screens::Drawing;
using screens::waitUntil;

// How long a window of the desktop may take to show and be placed by the window manager on a
// busy two-core machine; a wait ends as soon as it is.
constexpr int placementBoundMs = 60000;

// The visible dialog of this object name, once the window manager has shown it.
QDialog *shownDialog(const QString &name)
{
    QDialog *found = nullptr;
    waitUntil([&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(window);
            if (dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// The settings sheet presented and loaded; null when it did not come up.
ProfileView *presentedSettings(SheetPresenter *sheet)
{
    if (!sheet)
        return nullptr;
    sheet->setPresented(true);
    QDialog *dialog = shownDialog(QStringLiteral("SidebarView_Profile"));
    auto *view = dialog ? dialog->findChild<ProfileView *>() : nullptr;
    if (!view || !waitUntil([view] { return !view->viewModel()->store()->isLoading(); }))
        return nullptr;
    return view;
}

bool renderDesktopMainWindow(screens::Context &context)
{
    if (!screens::signUpFounder())
        return false;
    AuthService::shared().setShowOnboarding(false);
    context.window.setRoot(new ContentView);
    // A window as large as the screen is maximized, as a founder would; a smaller one stands
    // where it was put.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    if (available.width() < context.window.width() + 80 || available.height() < context.window.height() + 80)
        context.window.showMaximized();
    else
        context.window.move(40, 40);
    // The directory as the founder sees it once it has loaded, not its placeholder rows.
    waitUntil([&context] {
        auto *search = context.window.findChild<ExploreInvestorsView *>();
        return search && search->screenModel()->tableForm() != ExploreInvestorsScreenViewModel::TableForm::Loading;
    });
    return screens::saveDesktop(context.folder, QStringLiteral("desktop-main-window.png"));
}

bool renderDesktopSettings(screens::Context &context)
{
    if (!screens::storeFounderProfile())
        return false;
    auto *sheet = context.window.findChild<SheetPresenter *>(QStringLiteral("profileSheet"));
    ProfileView *view = presentedSettings(sheet);
    if (!view)
        return false;
    bool saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-settings-menu.png"));
    const QList<std::pair<SettingsSection, QString>> pages = {
        {SettingsSection::profile, QStringLiteral("desktop-settings-profile.png")},
        {SettingsSection::automationSafety, QStringLiteral("desktop-settings-automation-safety.png")},
    };
    for (const auto &[section, name] : pages) {
        view->viewModel()->setSelectedSection(section);
        saved = screens::saveDesktop(context.folder, name) && saved;
    }
    sheet->setPresented(false);
    return saved;
}

bool renderDesktopOnboarding(screens::Context &context)
{
    AuthService::shared().setShowOnboarding(true);
    QDialog *dialog = shownDialog(QStringLiteral("ContentView_Onboarding"));
    auto *view = dialog ? dialog->findChild<OnboardingView *>() : nullptr;
    if (!view)
        return false;
    bool saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-onboarding-welcome.png"));
    view->viewModel()->next();
    view->viewModel()->next();
    saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-onboarding-questions.png")) && saved;
    auto *industry = view->findChild<QPushButton *>(QStringLiteral("industryField"));
    if (!industry)
        return false;
    industry->click();
    QPushButton *group = nullptr;
    waitUntil([&group] {
        QWidget *popup = QApplication::activePopupWidget();
        const QList<QPushButton *> groups = popup ? popup->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^industryGroup_"))) : QList<QPushButton *>();
        group = groups.isEmpty() ? nullptr : groups.constFirst();
        return group != nullptr;
    });
    if (!group)
        return false;
    group->click();
    saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-onboarding-industry-picker.png")) && saved;
    QApplication::activePopupWidget()->close();
    AuthService::shared().setShowOnboarding(false);
    return saved && waitUntil([dialog = QPointer<QDialog>(dialog)] { return !dialog; });
}

// The founder quits with answers typed in the onboarding: the question stands over the sheet.
bool renderDesktopQuitOverOnboarding(screens::Context &context)
{
    AuthService::shared().setShowOnboarding(true);
    QDialog *dialog = shownDialog(QStringLiteral("ContentView_Onboarding"));
    auto *view = dialog ? dialog->findChild<OnboardingView *>() : nullptr;
    if (!view)
        return false;
    view->viewModel()->next();
    view->viewModel()->setCompanyName(QStringLiteral("Orbit Farms"));
    // As the application asks at a quit: over the sheet highest over its window.
    UnsavedEditsPrompt::settle(SheetDialog::topmostOver(&context.window), QStringLiteral("Quit"));
    QMessageBox *prompt = nullptr;
    waitUntil([&prompt, dialog] { return (prompt = dialog->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt"))) && prompt->isVisible(); });
    if (!prompt)
        return false;
    const bool saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-quit-over-onboarding.png"));
    prompt->findChild<QPushButton *>(QStringLiteral("unsavedCancelButton"))->click();
    SessionServices::currentUnsavedWork().discardAll();
    AuthService::shared().setShowOnboarding(false);
    return saved && waitUntil([dialog = QPointer<QDialog>(dialog)] { return !dialog; });
}

bool renderDesktopQuestionnaire(screens::Context &context)
{
    auto *match = context.window.findChild<QPushButton *>(QStringLiteral("matchButton"));
    if (!match || !waitUntil([match] { return match->isEnabled(); }))
        return false;
    match->click();
    QDialog *dialog = shownDialog(QString());
    auto *questions = dialog ? dialog->findChild<ProfileQuestionsView *>() : nullptr;
    if (!questions)
        return false;
    bool saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-questionnaire-intro.png"));
    questions->start();
    saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-questionnaire-question.png")) && saved;
    questions->findChild<QToolButton *>(QStringLiteral("closeQuestionnaire"))->click();
    return saved;
}

// The deck review panel, a window of its own, over the main window while "Re-analyze Deck" runs.
bool renderDesktopDeckReview(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        return false;
    QObject runner;
    RunRecord *record = SessionServices::currentRuns().beginRun(RunKind::DeckReview, &runner, [] {});
    record->progress().setTotalProfiles(6);
    record->progress().setCurrentIndex(2);
    record->progress().setCurrentPhase(QStringLiteral("Reviewing slide 3 of 6"));
    PitchDeckAnalysisOverlay panel;
    panel.show(QUuid::fromString(user->id));
    const bool saved = waitUntil([&panel] { return panel.isVisible(); }) && screens::saveDesktop(context.folder, QStringLiteral("desktop-deck-review.png"));
    panel.hide();
    return saved;
}

QCoro::Task<bool> executed(BackendQuery query)
{
    const BackendResult<QueryResponse> answer = co_await query.execute();
    co_return bool(answer);
}

// A stored deck review that is not JSON, for the founder of this id.
bool storeUnreadableReview(const QString &userId)
{
    BackendQuery update = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
    update.update(QJsonObject{{QStringLiteral("pitch_deck_analysis"), QStringLiteral("this is not JSON")}})
        .eq(QStringLiteral("user_id"), userId)
        .returningNothing();
    return screens::awaited(executed(update));
}

// The deck review panel when the stored review cannot be read: its words and "Re-analyze Deck".
bool renderDesktopDeckReviewError(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        return false;
    if (!storeUnreadableReview(user->id.toLower()))
        return false;
    PitchDeckAnalysisOverlay panel;
    panel.show(QUuid::fromString(user->id));
    const bool saved = waitUntil([&panel] { return panel.isVisible() && panel.view()->page() == PitchDeckAnalysisOverlayView::Page::Error; })
        && screens::saveDesktop(context.folder, QStringLiteral("desktop-deck-review-error.png"));
    panel.hide();
    return saved;
}

// The column chooser of a file that is not UTF-8, as the CSV screen's sheet over the window.
bool renderDesktopColumnChooser(screens::Context &context)
{
    const StrayBytesExport czech = StrayBytesExport::read(StrayBytesExport::czechCodePageBytes);
    SheetPresenter sheet(QStringLiteral("desktopColumnChooser"), &context.window, [&czech] {
        auto *chooser = new ColumnSelectorPopupView(czech.headers, [](int) {}, [](int, int, int, int) {}, [] {});
        chooser->showFileNotice(czech.notice);
        return chooser;
    });
    sheet.setPresented(true);
    const bool saved = shownDialog(QStringLiteral("desktopColumnChooser")) && screens::saveDesktop(context.folder, QStringLiteral("desktop-column-chooser-not-utf8.png"));
    sheet.setPresented(false);
    return saved;
}

// The column chooser of a UTF-8 export with a stray byte, as the CSV screen's sheet over the window.
bool renderDesktopColumnChooserStrayBytes(screens::Context &context)
{
    const StrayBytesExport strayBytes = StrayBytesExport::read();
    SheetPresenter sheet(QStringLiteral("desktopColumnChooserStrayBytes"), &context.window, [&strayBytes] {
        auto *chooser = new ColumnSelectorPopupView(strayBytes.headers, [](int) {}, [](int, int, int, int) {}, [] {});
        chooser->showFileNotice(strayBytes.notice);
        return chooser;
    });
    sheet.setPresented(true);
    const bool saved = strayBytes.notice.codePage && shownDialog(QStringLiteral("desktopColumnChooserStrayBytes"))
        && screens::saveDesktop(context.folder, QStringLiteral("desktop-column-chooser-stray-bytes.png"));
    sheet.setPresented(false);
    return saved;
}

// The long list opened from the sidebar while a long queue is still read at sign-in; the main
// window stays on it.
bool renderDesktopLongListLoading(screens::Context &context)
{
    auto *longList = context.window.findChild<SidebarRow *>(QStringLiteral("sidebarRow_My Investor Longlist"));
    if (!longList)
        return false;
    bool saved = false;
    {
        QueueBeingRead reading(4000);
        longList->click();
        saved = waitUntil([&context] {
            auto *line = context.window.findChild<QWidget *>(QStringLiteral("csvQueueLoading"));
            return line && line->isVisible();
        });
        saved = saved && reading.isLoading() && screens::saveDesktop(context.folder, QStringLiteral("desktop-long-list-loading.png"));
    }
    ResearchQueueStore::shared().clear();
    ResearchQueueStore::shared().replaceCombinedProfiles({});
    return saved;
}

// The settings sheet whose save on close failed: its alert in the founder's words. The backend is
// stopped for it and started again.
bool renderDesktopSettingsSaveFailure(screens::Context &context)
{
    auto *sheet = context.window.findChild<SheetPresenter *>(QStringLiteral("profileSheet"));
    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    ProfileView *view = backend ? presentedSettings(sheet) : nullptr;
    if (!view)
        return false;
    view->viewModel()->setSelectedSection(SettingsSection::profile);
    view->viewModel()->store()->setText(&EditableProfile::companyName, QStringLiteral("Northwind Robotics GmbH"));
    const quint16 port = backend->port();
    backend->stop();
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    QMessageBox *alert = nullptr;
    bool saved = waitUntil([&] { return (alert = view->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) && alert->isVisible(); })
        && screens::saveDesktop(context.folder, QStringLiteral("desktop-settings-save-failure.png"));
    const bool restarted = backend->start(AppSettings::shared().dataDirectory(), port);
    if (alert)
        alert->findChild<QPushButton *>(QStringLiteral("errorOkButton"))->click();
    // The window reads the answer in the next turn of the event loop, as it does after a
    // founder's click: the sheet closes once the question has gone.
    const bool answered = waitUntil([view = QPointer<ProfileView>(view)] { return !view || !view->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert")); });
    sheet->setPresented(false);
    return saved && restarted && answered;
}

// The detail sheet over the main window, a status picked for a row not in the founder's list:
// the line under the menu says it was not stored.
bool renderDesktopDetailStatusNotChanged(screens::Context &context)
{
    Investor::Values values;
    values.supabaseId = QStringLiteral("3e5a7c9b-2d4f-4b6a-8c0e-1a2b3c4d5e6f");
    values.name = QStringLiteral("Ines Laurent");
    values.linkedInUrl = QStringLiteral("https://www.linkedin.com/in/ines-laurent");
    values.status = QStringLiteral("not contacted");
    values.headline = QStringLiteral("Partner at Harbour Ventures");
    values.location = QStringLiteral("Lyon, France");
    InvestorDetailView *sheet = InvestorDetailView::present(&context.window, Investor(values), [] {});
    screens::awaited(sheet->viewModel()->updateContactStatus(QStringLiteral("replied")));
    const bool saved = waitUntil([sheet] {
        auto *line = sheet->findChild<QWidget *>(QStringLiteral("statusNotChangedNotice"));
        return line && line->isVisible();
    }) && screens::saveDesktop(context.folder, QStringLiteral("desktop-detail-status-not-changed.png"));
    sheet->dismissSheet();
    return saved;
}

// A founder types a wrong password three times: the third alert stands where the first did.
bool renderDesktopSignInAlert(screens::Context &context)
{
    auto *login = new LoginView;
    context.window.setRoot(login);
    login->viewModel()->setIsRegistering(false);
    auto *email = login->findChild<QLineEdit *>(QStringLiteral("emailField"));
    auto *password = login->findChild<QLineEdit *>(QStringLiteral("passwordField"));
    auto *alert = login->findChild<QMessageBox *>(QStringLiteral("loginErrorAlert"));
    auto *submit = login->findChild<QAbstractButton *>(QStringLiteral("submitButton"));
    if (!email || !password || !alert || !submit)
        return false;
    email->setText(QStringLiteral("founder@example.com"));
    login->viewModel()->setEmail(email->text());
    // The window manager places it: each alert must stand in the middle of the window, and its OK
    // must give the typing back to the password. The place is judged once the alert has shown and
    // the window manager has framed it, and then given the time a busy machine takes to move it.
    const auto off = [&context, alert] { return QRectF(alert->geometry()).center() - QRectF(context.window.geometry()).center(); };
    const auto centred = [&off] { return std::abs(off().x()) <= 1 && std::abs(off().y()) <= 1; };
    const auto framed = [alert] { return alert->isVisible() && alert->frameGeometry().top() < alert->geometry().top(); };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        password->setText(QStringLiteral("not the password %1").arg(attempt));
        login->viewModel()->setPassword(password->text());
        submit->click();
        if (!waitUntil(framed, placementBoundMs)) {
            std::cerr << "the sign-in alert " << (alert->isVisible() ? "has no frame of the window manager" : "did not show") << " at attempt " << attempt
                      << std::endl;
            return false;
        }
        if (!waitUntil(centred, placementBoundMs)) {
            std::cerr << "the sign-in alert stands off the window's middle at attempt " << attempt << " by " << off().x() << ", " << off().y() << std::endl;
            return false;
        }
        if (attempt < 3) {
            screens::settle();
            alert->findChild<QPushButton *>(QStringLiteral("loginErrorOkButton"))->click();
            if (!waitUntil([alert, password] { return !alert->isVisible() && QApplication::focusWidget() == password; })) {
                std::cerr << "after the sign-in alert's OK the password field has no focus" << std::endl;
                return false;
            }
        }
    }
    const bool saved = screens::saveDesktop(context.folder, QStringLiteral("desktop-sign-in-alert.png"));
    alert->findChild<QPushButton *>(QStringLiteral("loginErrorOkButton"))->click();
    return saved;
}

const screens::Registration desktopMainWindow(0, "desktop-main-window", renderDesktopMainWindow, Drawing::desktop);
const screens::Registration desktopQuestionnaire(10, "desktop-questionnaire", renderDesktopQuestionnaire, Drawing::desktop);
const screens::Registration desktopSettings(20, "desktop-settings", renderDesktopSettings, Drawing::desktop);
const screens::Registration desktopOnboarding(30, "desktop-onboarding", renderDesktopOnboarding, Drawing::desktop);
const screens::Registration desktopQuitOverOnboarding(31, "desktop-quit-over-onboarding", renderDesktopQuitOverOnboarding, Drawing::desktop);
const screens::Registration desktopDeckReview(40, "desktop-deck-review", renderDesktopDeckReview, Drawing::desktop);
const screens::Registration desktopDeckReviewError(41, "desktop-deck-review-error", renderDesktopDeckReviewError, Drawing::desktop);
const screens::Registration desktopColumnChooser(45, "desktop-column-chooser", renderDesktopColumnChooser, Drawing::desktop);
const screens::Registration desktopColumnChooserStrayBytes(46, "desktop-column-chooser-stray-bytes", renderDesktopColumnChooserStrayBytes, Drawing::desktop);
// Before the sign-in screen replaces the window: it stops the backend for a moment.
const screens::Registration desktopDetailStatusNotChanged(86, "desktop-detail-status-not-changed", renderDesktopDetailStatusNotChanged, Drawing::desktop);
const screens::Registration desktopSettingsSaveFailure(85, "desktop-settings-save-failure", renderDesktopSettingsSaveFailure, Drawing::desktop);
// Drawn after every group over the directory: the sign-in alert's group replaces the window's content.
const screens::Registration desktopLongListLoading(87, "desktop-long-list-loading", renderDesktopLongListLoading, Drawing::desktop);
const screens::Registration desktopSignInAlert(90, "desktop-sign-in-alert", renderDesktopSignInAlert, Drawing::desktop);

} // namespace
