// The pages of the settings window besides its menu, in the menu's order, with their titles
// and symbols.
#pragma once

#include <QList>
#include <QString>

enum class SettingsSection { profile, automationSafety, inboxSettings, knowledgeBase };

namespace SettingsSections {

const QList<SettingsSection> &allCases();
QString title(SettingsSection section);
QString iconName(SettingsSection section);

} // namespace SettingsSections
