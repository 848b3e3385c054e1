/*
 * Builds the menu page once, in its constructor, as a scrolling column. The e-mail address is a
 * static row, and the entries below it come from SettingsSections::allCases, which supplies their
 * order, while title and iconName supply their looks. A click opens no page here: it stores the
 * section in the window's view model.
 */
#include "features/settings/SettingsMenuView.h"

#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsMenuRows.h"
#include "models/Palette.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFrame *settingsMenuDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("menuDivider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.2));
    line->setPalette(palette);
    return line;
}

} // namespace

SettingsMenuView::SettingsMenuView(ProfileWindowViewModel *window, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsMenu"));
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns and deletes it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(100, 32, 100, 32);
    column->setSpacing(24);
    QLabel *heading = TextStyle::label(QStringLiteral("Settings"), 24, QFont::Bold, colorFromHex(QStringLiteral("111827")), content);
    heading->setContentsMargins(0, 0, 0, 15);
    column->addWidget(heading);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(0);
    auto *email = new SettingsStaticItem(QStringLiteral("envelope"), QStringLiteral("Email"), emailText(), content);
    email->setObjectName(QStringLiteral("menuEmailRow"));
    rows->addWidget(email);
    rows->addWidget(settingsMenuDivider(content));
    const QList<SettingsSection> &sections = SettingsSections::allCases();
    for (SettingsSection section : sections) {
        auto *entry = new SettingsNavigationItem(SettingsSections::iconName(section), SettingsSections::title(section), std::nullopt, content);
        entry->setObjectName(QStringLiteral("menuEntry_%1").arg(SettingsSections::title(section)));
        // The section is captured by value, as the loop variable is gone by the time of a click.
        // With window as context object, the connection ends when the view model is destroyed.
        connect(entry, &QAbstractButton::clicked, window, [window, section] { window->setSelectedSection(section); });
        rows->addWidget(entry);
        // Compared by value, so a divider follows each entry but the last: four sections give
        // three dividers, plus the one under the e-mail row. This relies on the list holding no
        // section twice.
        if (section != sections.constLast())
            rows->addWidget(settingsMenuDivider(content));
    }
    column->addLayout(rows);
    column->addStretch(1);
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
}

QString SettingsMenuView::emailText()
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    return user && !user->email.isEmpty() ? user->email : QStringLiteral("Loading...");
}
