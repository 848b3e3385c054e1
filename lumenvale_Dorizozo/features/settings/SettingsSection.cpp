/*
 * Holds the list of sections and maps each one to its title and symbol name. The menu walks the
 * list to build its rows and also puts the title into their object names, so a new title changes
 * those names too.
 */
#include "features/settings/SettingsSection.h"

namespace SettingsSections {

const QList<SettingsSection> &allCases()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<SettingsSection> cases{SettingsSection::profile, SettingsSection::automationSafety, SettingsSection::inboxSettings,
                                              SettingsSection::knowledgeBase};
    return cases;
}

QString title(SettingsSection section)
{
    switch (section) {
    case SettingsSection::profile:
        return QStringLiteral("Profile");
    case SettingsSection::automationSafety:
        return QStringLiteral("Automation Safety");
    case SettingsSection::inboxSettings:
        return QStringLiteral("Inbox Settings");
    case SettingsSection::knowledgeBase:
        return QStringLiteral("Inbox Knowledge Base");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

QString iconName(SettingsSection section)
{
    switch (section) {
    case SettingsSection::profile:
        return QStringLiteral("person.crop.circle");
    case SettingsSection::automationSafety:
        return QStringLiteral("shield.checkered");
    case SettingsSection::inboxSettings:
        return QStringLiteral("envelope.fill");
    case SettingsSection::knowledgeBase:
        return QStringLiteral("books.vertical.fill");
    }
    return {};
}

} // namespace SettingsSections
