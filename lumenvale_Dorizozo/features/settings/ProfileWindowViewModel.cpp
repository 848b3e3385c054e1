/*
 * Keeps the state behind the settings window and decides when the profile is loaded and saved.
 * Setters emit only on a real change, which lets views bind to them in both directions. appear()
 * selects the initial section and then loads; closing goes through closeByUser, which waits for
 * the save, or closeFromOutside, which hands the save to a free coroutine that needs nothing from
 * this object.
 */
#include "features/settings/ProfileWindowViewModel.h"

#include "features/profile/store/ProfileViewModel.h"
#include "platform/AppSettings.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"

namespace {

bool storeNeedsSave(const ProfileViewModel &store)
{
    // With no profile loaded there is nothing to write, so after a failed first load the window
    // can close without a save.
    return store.profile().has_value() && store.hasUnsavedChanges();
}

// Runs after the window has gone, with nobody to ask: a part changed elsewhere too keeps the
// edits unsaved for the next save that can ask.
QCoro::Task<> saveWithoutWindow(QPointer<ProfileDocument> document)
{
    // The pointer is taken by value, so the coroutine keeps its own copy after the caller has
    // returned.
    if (document)
        co_await document->save({});
}

} // namespace

const QString ProfileWindowViewModel::linkedinHelpText = QStringLiteral(
    "Create message templates block by block.\n"
    "\n"
    "Block Components:\n"
    "\n"
    "- Type:\n"
    "  Name your block (e.g., Greeting, Intro, Value Prop).\n"
    "\n"
    "- Instructions for AI:\n"
    "  Guide the AI on what to write for this block.\n"
    "  Use \"my company\" for your details and \"the investor\" for theirs.\n"
    "  Example: \"Write 1 sentence connecting the investor's background to my company.\"\n"
    "\n"
    "- Example Output Style:\n"
    "  Show the AI the desired format and tone.\n"
    "  Use placeholders like [First Name] or [Company Name].\n"
    "  Example: \"Hi [First Name], noticed your work at [Company Name]...\"\n"
    "\n"
    "How it Works:\n"
    "The AI uses your instructions, example style, and profile data (yours and the investor's) to generate content for each block, "
    "then combines them into the final message.");

ProfileWindowViewModel::ProfileWindowViewModel(std::optional<SettingsSection> initialSection, QObject *parent)
    : QObject(parent)
    , m_store(new ProfileViewModel(this))
    , m_initialSection(initialSection)
{
}

ProfileWindowViewModel::~ProfileWindowViewModel() = default;

void ProfileWindowViewModel::setSelectedSection(std::optional<SettingsSection> section)
{
    // Selecting the current section again emits nothing, so ProfileView keeps the page it has
    // instead of building a new one.
    if (m_selectedSection == section)
        return;
    m_selectedSection = section;
    Q_EMIT selectedSectionChanged();
}

QCoro::Task<> ProfileWindowViewModel::appear()
{
    AnalyticsService::shared().logScreenView(QStringLiteral("Profile"), QStringLiteral("ProfileView"));
    if (m_initialSection) {
        // Set before the load is awaited, so the page is already up while the profile is being
        // read.
        setSelectedSection(m_initialSection);
        printConsoleLine(QStringLiteral("🎯 ProfileView: Auto-navigating to ") + SettingsSections::title(*m_initialSection) + QStringLiteral(" section"));
    }
    printConsoleLine(QStringLiteral("🔄 [ProfileView] Force refreshing profile data from Supabase..."));
    co_await reloadProfile();
}

QCoro::Task<> ProfileWindowViewModel::reloadProfile()
{
    co_await m_store->loadProfile(true);
}

bool ProfileWindowViewModel::needsSave() const
{
    return m_store && storeNeedsSave(*m_store);
}

QCoro::Task<bool> ProfileWindowViewModel::closeByUser()
{
    // A second close during a running save gets false and leaves the first one to finish.
    if (m_isClosing || !m_store)
        co_return false;
    QPointer<ProfileWindowViewModel> self(this);
    QPointer<ProfileViewModel> store = m_store;
    m_isClosing = true;
    // Edits typed while a save runs are saved too before the window goes.
    bool saved = true;
    // An edit typed during the first save leaves the store unsaved, so a second save follows; a
    // failed save ends the loop with false. With nothing to save the result is true.
    while (saved && store && storeNeedsSave(*store))
        saved = co_await store->saveProfile(QStringLiteral("close Settings again to save"));
    if (!self)
        co_return false;
    // Cleared only after the loop, since ProfileView reads isClosing() on a store error to tell a
    // failed save from a failed load.
    m_isClosing = false;
    co_return saved;
}

void ProfileWindowViewModel::closeFromOutside()
{
    if (!m_store || !needsSave())
        return;
    // The session's document outlives the window and its store.
    saveWithoutWindow(m_store->document());
}

void ProfileWindowViewModel::setShowingSystemLogsPopup(bool showing)
{
    if (m_showingSystemLogsPopup == showing)
        return;
    m_showingSystemLogsPopup = showing;
    Q_EMIT showingSystemLogsPopupChanged(showing);
}

void ProfileWindowViewModel::setLogsPassword(const QString &code)
{
    if (m_logsPassword == code)
        return;
    m_logsPassword = code;
    Q_EMIT logsPasswordChanged(code);
}

bool ProfileWindowViewModel::logAccessConfigured()
{
    return !AppSettings::shared().value(AppSettings::LogAccessCode).isEmpty();
}

void ProfileWindowViewModel::unlockLogs()
{
    const QString code = AppSettings::shared().value(AppSettings::LogAccessCode);
    // Both sides are brought to composed form, so an "é" typed as one character equals one made of
    // "e" and an accent; case still counts. An empty setting never matches, not even an empty
    // entry.
    if (!code.isEmpty() && m_logsPassword.normalized(QString::NormalizationForm_C) == code.normalized(QString::NormalizationForm_C)) {
        m_logsUnlocked = true;
        Q_EMIT logsUnlockedChanged(true);
    }
    // The typed code is cleared after a wrong entry as well as a right one. The unlocked flag is
    // not set back, so it holds for this object's lifetime.
    setLogsPassword(QString());
}

void ProfileWindowViewModel::setShowingPasswordChangeView(bool showing)
{
    if (m_showingPasswordChangeView == showing)
        return;
    m_showingPasswordChangeView = showing;
    Q_EMIT showingPasswordChangeViewChanged(showing);
}

void ProfileWindowViewModel::setShowPermissions(bool showing)
{
    // Ends the echo when the permissions sheet reports the state that this flag has just given it.
    if (m_showPermissions == showing)
        return;
    m_showPermissions = showing;
    Q_EMIT showPermissionsChanged(showing);
}
