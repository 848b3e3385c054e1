// What the settings pages share: the scrolling page with the back header on top, which leads
// back to the menu, the page's heading, and the accent-outlined pill buttons of the inbox page.
#pragma once

#include <QString>

class ProfileWindowViewModel;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace SettingsPageParts {

// A vertical scroll page for the widget page: the back header, then a centred column with the
// given insets and spacing, which *column receives.
QScrollArea *scrollPage(QWidget *page, ProfileWindowViewModel *window, int horizontalInset, int spacing, QVBoxLayout **column);

// The "chevron.left" button that sets the selected section back to none.
QWidget *backHeader(ProfileWindowViewModel *window, QWidget *parent);

// The heading at the top of a page's column: 18-point semibold with 10 points below it.
QLabel *pageHeading(const QString &text);

// A symbol and a text in the accent on a pale rounded fill with a thin outline.
QPushButton *pillButton(const QString &symbol, const QString &text, QWidget *parent);

} // namespace SettingsPageParts
