/*
 * Lays out the page where the automation limits are edited and ties each number to the profile
 * store. The fields and the guards receive the same store and the same pointers to members of
 * EditableProfile, so a field and its guard meet in the stored value and not through each other.
 * The constructor does all the work, and the page keeps no state of its own. The scroll page must
 * be set up first, because it supplies the column that the sections are added to.
 */
#include "features/settings/AutomationSafetyView.h"

#include "features/settings/ProfileField.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsLimitGuard.h"
#include "features/settings/SettingsPageParts.h"
#include "features/settings/SettingsSection.h"
#include "models/ResearchLimits.h"
#include "ui/ProfileSection.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

// The window must not be null: its store is read at once and handed to the fields and guards.
AutomationSafetyView::AutomationSafetyView(ProfileWindowViewModel *window, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("automationSafetyPage"));
    ProfileViewModel *store = window->store();
    QVBoxLayout *column = nullptr;
    // Fills in column through its last argument; until this call returns the pointer is null and
    // nothing can be added.
    SettingsPageParts::scrollPage(this, window, 100, 80, &column);

    auto *processing = new QWidget;
    auto *grid = new QGridLayout(processing);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(20);
    // The pointer to member picks which profile value the field edits. A guard below must name the
    // same member, or that field's limit goes unguarded.
    grid->addWidget(new ProfileField(QStringLiteral("Profiles per Batch"), store, &EditableProfile::batchSize, ProfileField::Number::Count), 0, 0);
    grid->addWidget(new ProfileField(QStringLiteral("Daily Profile Limit"), store, &EditableProfile::dailyLimit, ProfileField::Number::Count), 0, 1);
    // The page is named like the menu row that leads here, as close above its first section as
    // the knowledge base's heading stands above its editor.
    auto *top = new QVBoxLayout;
    top->setSpacing(40);
    top->addWidget(SettingsPageParts::pageHeading(SettingsSections::title(SettingsSection::automationSafety)));
    top->addWidget(new ProfileSection(QStringLiteral("Profile Processing Limits"), processing,
                                      QStringLiteral("Configure how many LinkedIn profiles to process\nto prevent being blocked by LinkedIn.")));
    column->addLayout(top);
    column->addWidget(new ProfileSection(QStringLiteral("Connection Request Limits"),
                                         new ProfileField(QStringLiteral("Daily Connection Request Limit"), store, &EditableProfile::dailyConnectionLimit,
                                                                         ProfileField::Number::Count),
                                         QStringLiteral("Configure how many LinkedIn connection requests to send\nto prevent account restrictions.")));

    // Each guard takes its default as text, so the numeric constants are converted first. Nothing
    // here keeps a pointer to a guard; the page is passed as its last argument.
    new SettingsLimitGuard(store, &EditableProfile::batchSize, QString::number(ResearchLimits::defaultBatchSize), this);
    new SettingsLimitGuard(store, &EditableProfile::dailyLimit, QString::number(ResearchLimits::defaultDailyLimit), this);
    new SettingsLimitGuard(store, &EditableProfile::dailyConnectionLimit, QStringLiteral("15"), this);
}
