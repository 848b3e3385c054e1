/*
 * Supplies the frame and small widgets that settings pages are assembled from. scrollPage nests a
 * content widget in a scroll area and puts backHeader above an inset body column, which the caller
 * then fills through the pointer it passed. Navigation goes through the view model: the back
 * button clears the selected section and touches no page itself.
 */
#include "features/settings/SettingsPageParts.h"

#include "features/settings/ProfileWindowViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace SettingsPageParts {

// The page must not have a layout yet, since one is installed here, and column must point to a
// valid variable, since it is written unconditionally.
QScrollArea *scrollPage(QWidget *page, ProfileWindowViewModel *window, int horizontalInset, int spacing, QVBoxLayout **column)
{
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("settingsPageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(backHeader(window, content));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(horizontalInset, 32, horizontalInset, 32);
    body->setSpacing(spacing);
    contentLayout->addLayout(body);
    // Takes the spare height on a tall window, so header and body keep to the top instead of
    // spreading out.
    contentLayout->addStretch(1);
    // The scroll area takes ownership of the parentless content here.
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
    *column = body;
    return scroll;
}

QWidget *backHeader(ProfileWindowViewModel *window, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 0, 0);
    auto *back = new QToolButton(row);
    back->setObjectName(QStringLiteral("settingsBackButton"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setIcon(Icons::named(QStringLiteral("chevron.left"), Palette::accentOrange()));
    back->setIconSize({16, 16});
    back->setFixedSize(32, 32);
    QObject::connect(back, &QToolButton::clicked, window, [window] { window->setSelectedSection(std::nullopt); });
    layout->addWidget(back);
    layout->addStretch(1);
    return row;
}

// The label has no parent yet; adding it to a page's column gives it one, and until then the
// caller owns it.
QLabel *pageHeading(const QString &text)
{
    QLabel *heading = TextStyle::label(text, 18, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), nullptr);
    heading->setObjectName(QStringLiteral("settingsPageHeading"));
    heading->setContentsMargins(0, 0, 0, 10);
    return heading;
}

QPushButton *pillButton(const QString &symbol, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(Icons::named(symbol, Palette::accentOrange()), text, parent);
    button->setFont(TextStyle::font(13, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #E4865E; padding: 10px 14px; background: rgba(244,244,244,0.6);"
                                         " border: 1px solid rgba(209,213,219,0.4); border-radius: 8px; }"));
    return button;
}

} // namespace SettingsPageParts
