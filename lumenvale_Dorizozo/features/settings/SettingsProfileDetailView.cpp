/*
 * Shows the editable profile as one of three stacked states: loading, the field groups, or a load
 * failure with a retry. The fields are bound directly to the window's profile store, and the
 * store's signals drive showState, which picks the state anew each time. Two limit guards watch
 * the same store and correct the rate limits while the page exists. The password sheet follows a
 * flag in the window's view model; opening it saves the window frame first, and closing it
 * restores that frame.
 */
#include "features/settings/SettingsProfileDetailView.h"

#include "features/settings/PasswordChangeView.h"
#include "features/settings/ProfileField.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsLimitGuard.h"
#include "features/settings/SettingsPageParts.h"
#include "features/settings/WindowFrameKeeper.h"
#include "models/Palette.h"
#include "models/ResearchLimits.h"
#include "services/infra/ScreenSizeManager.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/ProfileSection.h"
#include "ui/SheetPresenter.h"
#include "ui/StateMessageView.h"
#include "ui/TextStyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QGridLayout *profileDetailGrid(QWidget *owner)
{
    auto *grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(20);
    return grid;
}

// Stacks full-width areas 24 pixels apart. The areas arrive without a parent and become children
// of the returned widget through its layout.
QWidget *profileDetailStack(const QList<QWidget *> &areas)
{
    auto *stack = new QWidget;
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    for (QWidget *area : areas)
        layout->addWidget(area);
    return stack;
}

} // namespace

SettingsProfileDetailView::SettingsProfileDetailView(ProfileWindowViewModel *window, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_states(new QStackedWidget)
{
    setObjectName(QStringLiteral("profileDetailPage"));
    QVBoxLayout *column = nullptr;
    // Fills column with the page's body layout; it stays null until this call, so nothing can be
    // added before it.
    SettingsPageParts::scrollPage(this, window, 32, 80, &column);

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new Spinner(loading), 0, Qt::AlignHCenter);
    loadingLayout->addWidget(TextStyle::label(QStringLiteral("Loading profile..."), 13, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), loading), 0,
                             Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_failed = new LoadFailedView;
    m_failed->setObjectName(QStringLiteral("profileLoadFailed"));
    // A retry goes through the window's view model, and its outcome comes back as store signals
    // that lead to showState.
    connect(m_failed, &LoadFailedView::retryRequested, window, [window] { window->reloadProfile(); });
    // The order of these three calls fixes the indexes showState uses: 0 for loading, 1 for the
    // groups, 2 for the failure. A new state put in between would shift them.
    m_states->addWidget(loading);
    m_states->addWidget(buildGroups());
    m_states->addWidget(m_failed);
    column->addWidget(m_states);

    ProfileViewModel *store = window->store();
    // The guards are children of this page, so they stop watching when it is destroyed. A batch
    // size changed to "0" or "-3" becomes the default batch size as text, while one that was
    // already there when the page opened is left as it is.
    new SettingsLimitGuard(store, &EditableProfile::batchSize, QString::number(ResearchLimits::defaultBatchSize), this);
    new SettingsLimitGuard(store, &EditableProfile::dailyLimit, QString::number(ResearchLimits::defaultDailyLimit), this);
    // The visible state depends on the profile, the loading flag and the stored failure together,
    // so each of the three signals leads to the same full evaluation, and their order of arrival
    // does not matter.
    connect(store, &ProfileViewModel::isLoadingChanged, this, &SettingsProfileDetailView::showState);
    connect(store, &ProfileViewModel::profileChanged, this, &SettingsProfileDetailView::showState);
    connect(store, &ProfileViewModel::loadFinished, this, &SettingsProfileDetailView::showState);
    // Coming back to the page after a failed load loads it again.
    if (!store->profile() && !store->isLoading() && store->loadFailure())
        window->reloadProfile();
    // The signals report later changes, so the state the store is in right now has to be applied
    // once by hand.
    showState();

    m_passwordSheet = new SheetPresenter(QStringLiteral("ProfileView_PasswordChange"), this, [] { return new PasswordChangeView; });
    m_passwordSheet->setObjectName(QStringLiteral("passwordSheet"));
    // The flag and the sheet are tied in both directions: the view model's flag presents or hides
    // the sheet, and the connection below writes the sheet's own changes back. Without the way
    // back, a sheet closed by itself would leave the flag on.
    connect(window, &ProfileWindowViewModel::showingPasswordChangeViewChanged, m_passwordSheet, &SheetPresenter::setPresented);
    connect(m_passwordSheet, &SheetPresenter::presentedChanged, window, [window](bool presented) {
        window->setShowingPasswordChangeView(presented);
        // Uses the same frameKey as openPasswordSheet, so the frame stored before the sheet opened
        // is the one put back.
        if (!presented)
            ScreenSizeManager::shared().restoreWindowFrame(WindowFrameKeeper::frameKey);
    });
}

// Creates the six sections and binds their fields to the store. Each field gets a pointer to a
// member of EditableProfile, so the same widget classes serve every text of the profile, and
// adding a field takes a title, a member and a grid cell. It reads m_window, which the initializer
// list has set before the constructor calls this.
QWidget *SettingsProfileDetailView::buildGroups()
{
    ProfileViewModel *store = m_window->store();
    const auto field = [store](const char *title, ProfileViewModel::TextField member) { return new ProfileField(QString::fromUtf8(title), store, member); };
    const auto area = [store](const char *title, ProfileViewModel::TextField member) { return new ProfileTextArea(QString::fromUtf8(title), store, member); };
    const auto number = [store](const char *title, ProfileViewModel::TextField member, ProfileField::Number kind) {
        return new ProfileField(QString::fromUtf8(title), store, member, kind);
    };

    auto *personal = new QWidget;
    QGridLayout *personalGrid = profileDetailGrid(personal);
    personalGrid->addWidget(field("First Name", &EditableProfile::firstName), 0, 0);
    personalGrid->addWidget(field("Last Name", &EditableProfile::lastName), 0, 1);
    // The last two arguments are row span and column span: this field starts in column 0 and
    // covers both columns, while the two names above share a row.
    personalGrid->addWidget(field("Email", &EditableProfile::email), 1, 0, 1, 2);
    personalGrid->addWidget(field("Position", &EditableProfile::position), 2, 0, 1, 2);
    auto *password = new QPushButton(Icons::named(QStringLiteral("lock.fill"), colorFromHex(QStringLiteral("111827"))), QStringLiteral("Change Password"));
    password->setObjectName(QStringLiteral("changePasswordButton"));
    password->setFont(TextStyle::font(14, QFont::Medium));
    password->setCursor(Qt::PointingHandCursor);
    password->setStyleSheet(QStringLiteral("QPushButton { color: #111827; padding: 8px 16px; background: #F4F4F4;"
                                           " border: 1px solid rgba(209,213,219,0.3); border-radius: 8px; }"));
    // Goes through openPasswordSheet rather than setting the flag directly, because the window
    // frame has to be saved first.
    connect(password, &QPushButton::clicked, this, &SettingsProfileDetailView::openPasswordSheet);
    personalGrid->addWidget(password, 3, 0, 1, 2, Qt::AlignLeft);

    auto *company = new QWidget;
    QGridLayout *companyGrid = profileDetailGrid(company);
    companyGrid->addWidget(field("Company Name", &EditableProfile::companyName), 0, 0);
    companyGrid->addWidget(field("Location", &EditableProfile::companyLocation), 0, 1);
    companyGrid->addWidget(field("Industry", &EditableProfile::industry), 1, 0, 1, 2);
    companyGrid->addWidget(area("Company Description", &EditableProfile::companyDescription), 2, 0, 1, 2);

    auto *funding = new QWidget;
    QGridLayout *fundingGrid = profileDetailGrid(funding);
    fundingGrid->addWidget(field("Funding Type", &EditableProfile::fundingType), 0, 0);
    fundingGrid->addWidget(number("Funding Amount", &EditableProfile::fundingAmount, ProfileField::Number::Amount), 0, 1);
    fundingGrid->addWidget(area("Fund Use", &EditableProfile::fundUse), 1, 0, 1, 2);
    fundingGrid->addWidget(area("Past Funding", &EditableProfile::pastFunding), 2, 0, 1, 2);

    auto *limits = new QWidget;
    QGridLayout *limitsGrid = profileDetailGrid(limits);
    // These two fields edit the members the limit guards watch, so a count of 0 or less entered
    // here is replaced through the store.
    limitsGrid->addWidget(number("Profiles per Batch", &EditableProfile::batchSize, ProfileField::Number::Count), 0, 0);
    limitsGrid->addWidget(number("Daily Profile Limit", &EditableProfile::dailyLimit, ProfileField::Number::Count), 0, 1);

    auto *groups = new QWidget;
    auto *layout = new QVBoxLayout(groups);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(80);
    layout->addWidget(new ProfileSection(QStringLiteral("Personal Information"), personal));
    layout->addWidget(new ProfileSection(QStringLiteral("Company Information"), company));
    layout->addWidget(new ProfileSection(QStringLiteral("Business Details"),
                                         profileDetailStack({area("Business Details", &EditableProfile::businessDetails),
                                                             area("Product Description", &EditableProfile::productDescription),
                                                             area("Achievements", &EditableProfile::achievements)})));
    layout->addWidget(new ProfileSection(QStringLiteral("Billboard Message"), area("Your Message", &EditableProfile::billboard)));
    layout->addWidget(new ProfileSection(QStringLiteral("Funding"), funding));
    layout->addWidget(new ProfileSection(QStringLiteral("LinkedIn Rate Limiting Settings"), limits,
                                         QStringLiteral("Configure how many profiles to process\nto prevent being blocked by LinkedIn.")));
    return groups;
}

void SettingsProfileDetailView::showState()
{
    const ProfileViewModel *store = m_window->store();
    // A reload keeps the fields on screen: what is typed meanwhile stays.
    const std::optional<FailureSentence> &failure = store->loadFailure();
    if (failure)
        m_failed->setFailure(*failure);
    // A profile wins over everything, so a failed reload still shows index 1. Without a profile, a
    // running load gives 0 even if an earlier failure is stored, an idle store with a failure
    // gives 2, and one with neither, such as before the first load, gives 0.
    m_states->setCurrentIndex(store->profile() ? 1 : store->isLoading() || !failure ? 0 : 2);
}

void SettingsProfileDetailView::openPasswordSheet()
{
    // Stored before the sheet takes the focus.
    if (QWidget *key = QApplication::activeWindow()) {
        WindowFrameKeeper::printFrameLine(QStringLiteral("📏 Saving window position before showing password sheet: "), key);
        ScreenSizeManager::shared().saveWindowFrame(WindowFrameKeeper::frameKey);
    }
    // Set even when no window was active and no frame was saved; the change of the flag is what
    // presents the sheet.
    m_window->setShowingPasswordChangeView(true);
}
