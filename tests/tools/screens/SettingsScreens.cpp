// The settings window's screens over the main window: the menu and each section page with a
// filled-in founder profile, the header's "Saved" as a window closed with an edit goes, the
// password sheet, the locked system-log popup, the permissions sheet; and the sidebar's feedback
// card with the feedback form and its thank-you card.
#include "ScreenGallery.h"

#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "features/profile/store/ProfileViewModel.h"
#include "features/settings/FeedbackView.h"
#include "features/settings/FeedbackViewModel.h"
#include "features/settings/PasswordChangeView.h"
#include "features/settings/PermissionsView.h"
#include "features/settings/ProfileView.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SystemLogsPopupView.h"
#include "services/auth/AuthService.h"
#include "services/profile/OutreachRecords.h"
#include "support/TestProfileTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <QCoro/QCoroTask>

namespace {

// Runs the event loop by hand in slices of up to 20 ms until the store has stopped loading and
// holds a profile. Both are asked, because a store that has not begun to load may have neither.
// After 10 seconds it returns all the same and tells nobody, so the caller then pictures whatever
// the window shows.
void waitForSettingsLoad(ProfileView *view)
{
    QElapsedTimer waited;
    waited.start();
    while ((view->viewModel()->store()->isLoading() || !view->viewModel()->store()->profile()) && !waited.hasExpired(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The page scrolled down to show the field, with room around it.
void scrollTo(QWidget *field)
{
    // Goes on past the first scroll area to the top of the parent chain, so a field inside nested
    // scroll areas is brought into view in each of them. The margins are 50 pixels at the sides
    // and 200 above and below.
    for (QWidget *parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent))
            scroll->ensureWidgetVisible(field, 50, 200);
    }
    screens::settle(400);
}

// Typed text the pages refuse, each said under or beside its field: an amount and an emptied
// first name on the profile page, and a delay between two steps on the inbox page.
bool saveRefusedNumbers(ProfileView *view, screens::Context &context)
{
    // Each refusal gets its own picture, and a field that cannot be found ends the function with
    // false, leaving out the pictures after it.
    view->viewModel()->setSelectedSection(SettingsSection::profile);
    screens::settle(400);
    QLineEdit *amount = nullptr;
    // The page's inputs share one object name, so the accessible name tells them apart; if two
    // matched, the last would win. Only the current page is searched, which is why the section has
    // to be selected first.
    for (QLineEdit *input : view->currentPage()->findChildren<QLineEdit *>(QStringLiteral("fieldInput")))
        amount = input->accessibleName() == u"Funding Amount" ? input : amount;
    if (!amount)
        return false;
    amount->setText(QStringLiteral("about 2 million"));
    // QLineEdit sends textEdited only for a user's typing, not for setText(), so the signal is
    // sent by hand for the page to take the text as typed.
    Q_EMIT amount->textEdited(amount->text());
    scrollTo(amount);
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("settings-profile-amount-refused.png"));
    QLineEdit *firstName = nullptr;
    for (QLineEdit *input : view->currentPage()->findChildren<QLineEdit *>(QStringLiteral("fieldInput")))
        firstName = input->accessibleName() == u"First Name" ? input : firstName;
    if (!firstName)
        return false;
    firstName->clear();
    Q_EMIT firstName->textEdited(firstName->text());
    scrollTo(firstName);
    // The save stands before "&& saved" so that this picture is still taken when an earlier one
    // failed.
    saved = screens::save(&context.window, context.folder, QStringLiteral("settings-profile-first-name-required.png")) && saved;
    view->viewModel()->setSelectedSection(SettingsSection::inboxSettings);
    screens::settle(400);
    // Asked of currentPage() again after the switch, since the delay field belongs to the inbox
    // page and not to the one searched above.
    auto *delay = view->currentPage()->findChild<QLineEdit *>(QStringLiteral("delayDays"));
    if (!delay)
        return false;
    delay->setText(QStringLiteral("2.5"));
    scrollTo(delay);
    return screens::save(&context.window, context.folder, QStringLiteral("settings-inbox-delay-refused.png")) && saved;
}

// The founder's row has to be in the backend before the ProfileView is made, since the view loads
// its profile from there. Returns true only if the row was stored and each picture was saved.
bool renderSettingsWindow(screens::Context &context)
{
    if (!screens::storeFounderProfile())
        return false;
    context.window.setRoot(new ContentView);
    // A child of the window rather than its root, so the main screen stays behind it. It is given
    // the window's rectangle by hand, once, at the size the window has now.
    auto *view = new ProfileView(std::nullopt, &context.window);
    view->setGeometry(context.window.rect());
    view->show();
    waitForSettingsLoad(view);
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("settings-menu.png"));
    const QList<std::pair<SettingsSection, QString>> pages = {
        {SettingsSection::profile, QStringLiteral("settings-profile.png")},
        {SettingsSection::automationSafety, QStringLiteral("settings-automation-safety.png")},
        {SettingsSection::inboxSettings, QStringLiteral("settings-inbox.png")},
        {SettingsSection::knowledgeBase, QStringLiteral("settings-knowledge-base.png")},
    };
    for (const auto &[section, name] : pages) {
        view->viewModel()->setSelectedSection(section);
        screens::settle(400);
        saved = screens::save(&context.window, context.folder, name) && saved;
    }
    saved = saveRefusedNumbers(view, context) && saved;
    // Drops the refused texts that saveRefusedNumbers() left in the store, so that the close below
    // has a valid edit to save.
    view->viewModel()->store()->discardEdits();
    // Closed with an edit, the window saves it and says so in its header before it goes.
    view->viewModel()->setSelectedSection(SettingsSection::profile);
    // Set through the store, by pointer to member, so no field has to be found or typed into.
    view->viewModel()->store()->setText(&EditableProfile::phoneNumber, QStringLiteral("+44 20 7946 0000"));
    view->requestClose();
    auto *saveState = view->findChild<QLabel *>(QStringLiteral("settingsSaveState"));
    // The save runs while events are processed, so the label is polled until it reads "Saved". If
    // the label is missing or the wait runs out, the chain stops before the picture and the group
    // fails.
    saved = saveState && screens::waitUntil([saveState] { return saveState->text() == QStringLiteral("Saved"); })
            && screens::save(&context.window, context.folder, QStringLiteral("settings-saved-on-close.png")) && saved;
    // The main window outlives this group and owns the view as its child, so without the delete
    // the settings would still cover the window in later groups' pictures.
    delete view;
    return saved;
}

// Each sheet is a window of its own on the stack, pictured directly instead of through
// context.window, and gone when the function returns.
bool renderSettingsSheets(screens::Context &context)
{
    PasswordChangeView password;
    password.show();
    // The names must match the sheet's object names, as each field found is used directly. All
    // three get the same text, so the new password and its confirmation agree.
    for (const char *field : {"currentPasswordField", "newPasswordField", "confirmPasswordField"}) {
        auto *edit = password.findChild<QLineEdit *>(QString::fromLatin1(field));
        edit->setText(QStringLiteral("secret-1"));
        Q_EMIT edit->textEdited(edit->text());
    }
    bool saved = screens::save(&password, context.folder, QStringLiteral("settings-password.png"));

    // Set before the popup is built and unset after its picture, because the environment belongs
    // to the whole process and later groups would see it too. The text typed below, "harb", is
    // only the start of this code, so the popup is pictured still locked.
    qputenv("DORIZOZO_LOG_ACCESS_CODE", "harbour-9");
    ProfileWindowViewModel window;
    SystemLogsPopupView logs(&window);
    logs.show();
    auto *code = logs.findChild<QLineEdit *>(QStringLiteral("logsCodeField"));
    code->setText(QStringLiteral("harb"));
    Q_EMIT code->textEdited(code->text());
    saved = screens::save(&logs, context.folder, QStringLiteral("settings-system-logs-locked.png")) && saved;
    qunsetenv("DORIZOZO_LOG_ACCESS_CODE");

    PermissionsView permissions;
    permissions.show();
    return screens::save(&permissions, context.folder, QStringLiteral("settings-permissions.png")) && saved;
}

// Pictures the sidebar first, then fills in a separate form and submits it, so the second and
// third form states come from the same object.
bool renderFeedback(screens::Context &context)
{
    context.window.setRoot(new ContentView);
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("sidebar-feedback-card.png"));
    FeedbackView form([] {});
    form.show();
    // click() sends the buttons' own signals, so the form's handlers run as they would for a
    // user's choice of type and stars.
    form.findChild<QPushButton *>(QStringLiteral("feedbackType_bug"))->click();
    form.findChild<QToolButton *>(QStringLiteral("feedbackStar_4"))->click();
    form.findChild<QPlainTextEdit *>(QStringLiteral("feedbackText"))->setPlainText(QStringLiteral("The investor search could remember my last filters."));
    saved = screens::save(&form, context.folder, QStringLiteral("feedback-form.png")) && saved;
    // The coroutine is run to its end before the view model is asked. Only showSuccess() decides
    // whether there is a thank-you card to picture; without it the group fails here.
    screens::awaited(form.submit());
    if (!form.viewModel()->showSuccess())
        return false;
    return screens::save(&form, context.folder, QStringLiteral("feedback-thanks.png")) && saved;
}

} // namespace

namespace screens {

namespace {

// The id is taken by value because the coroutine keeps its parameters across co_await, where a
// reference could outlive the caller's string.
QCoro::Task<bool> storeSettingsFounderRow(QString userId)
{
    // The question and answer pairs get fresh ids on each call and go into the single
    // knowledge_base_qa column through OutreachText::writeKnowledgeBase().
    const QList<QABlock> pairs{
        {QUuid::createUuid(), QStringLiteral("Pricing"), QStringLiteral("How much does it cost?"), QStringLiteral("Free for the first month, then 49 EUR.")},
        {QUuid::createUuid(), QStringLiteral("Traction"), QStringLiteral("How many customers?"), QStringLiteral("120 paying insurers.")}};
    // The batch size and the two daily limits are stored as text, while days_inbox_to_process is a
    // number; keep each type when changing a value.
    const QJsonObject row{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("first_name"), QStringLiteral("Ana")},
        {QStringLiteral("last_name"), QStringLiteral("Ferreira")},
        {QStringLiteral("email"), QStringLiteral("founder@example.com")},
        {QStringLiteral("position"), QStringLiteral("Founder & CEO")},
        {QStringLiteral("company_name"), QStringLiteral("Nimbus Labs")},
        {QStringLiteral("company_location"), QStringLiteral("Lisbon, Portugal")},
        {QStringLiteral("industry"), QStringLiteral("Fintech")},
        {QStringLiteral("company_description"), QStringLiteral("Insurance that pays in minutes: claims settled by photo and bank transfer.")},
        {QStringLiteral("business_details"), QStringLiteral("B2B2C, sold through insurers as a white-label claims app.")},
        {QStringLiteral("product_description"), QStringLiteral("A claims app with automated damage assessment.")},
        {QStringLiteral("achievements"), QStringLiteral("120 insurers, 2M EUR ARR, 40 % month-on-month growth.")},
        {QStringLiteral("billboard"), QStringLiteral("Raising our seed round to settle every claim in minutes.")},
        {QStringLiteral("funding_type"), QStringLiteral("Seed")},
        {QStringLiteral("funding_amount"), QStringLiteral("2M EUR")},
        {QStringLiteral("fund_use"), QStringLiteral("Hiring engineers and entering Spain.")},
        {QStringLiteral("past_funding"), QStringLiteral("Pre-seed of 400k EUR from angels.")},
        {QStringLiteral("batch_size"), QStringLiteral("10")},
        {QStringLiteral("daily_limit"), QStringLiteral("50")},
        {QStringLiteral("daily_connection_limit"), QStringLiteral("15")},
        {QStringLiteral("linkedin_profile_url"), QStringLiteral("https://www.linkedin.com/in/ana-ferreira")},
        {QStringLiteral("inbox_draft_context"), QStringLiteral("Keep replies short and offer a call.")},
        {QStringLiteral("days_inbox_to_process"), 14},
        {QStringLiteral("knowledge_base_qa"), OutreachText::writeKnowledgeBase(pairs)},
        {QStringLiteral("onboarding_completed"), true},
    };
    // The upsert matches on user_id, so a second call for the same founder writes over the row
    // instead of adding another.
    const auto stored = co_await TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).upsert(row, QStringLiteral("user_id")).execute();
    co_return bool(stored);
}

} // namespace

// Needs somebody signed in: without a current user it returns false and sends no request. It
// stands outside the unnamed namespace so that other groups can call it too.
bool storeFounderProfile()
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    return user && screens::awaited(storeSettingsFounderRow(user->id));
}

} // namespace screens

namespace {

// These objects register the groups when the program starts, before main(). The number is the
// group's place in the run: 150 comes after the main window's group at 20, which signs the founder
// up, and before the one at 1000, which leaves nobody signed in.
const screens::Registration settingsWindow(150, "settings-window", renderSettingsWindow);
const screens::Registration settingsSheets(151, "settings-sheets", renderSettingsSheets);
const screens::Registration feedback(152, "feedback", renderFeedback);

} // namespace
