/*
 * Builds one block of a settings page entirely in its constructor, by stacking an optional header
 * row over a widget the caller has already made. Afterwards only the help button's click handler
 * still runs, toggling the popover.
 */
#include "features/settings/ProfileSection.h"

#include "app/TextStyle.h"
#include "models/Palette.h"
#include "ui/CompatiblePopover.h"
#include "ui/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ProfileSection::ProfileSection(const QString &title, QWidget *content, const QString &helpText, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("profileSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (!title.isEmpty() || !helpText.isEmpty()) {
        auto *header = new QHBoxLayout;
        // The 4 below the row adds to the column's spacing of 12, so the content starts 16 under
        // the header.
        header->setContentsMargins(0, 0, 0, 4);
        header->addWidget(TextStyle::label(title, 16, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), this));
        if (!helpText.isEmpty()) {
            auto *help = new QToolButton(this);
            help->setObjectName(QStringLiteral("sectionHelp"));
            help->setIcon(Icons::named(QStringLiteral("questionmark.circle"), Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.8)));
            help->setIconSize({14, 14});
            help->setAutoRaise(true);
            auto *popover = new CompatiblePopover(help, std::nullopt, [helpText] {
                QLabel *text = TextStyle::label(helpText, 12, QFont::Normal, colorFromHex(QStringLiteral("111827")), nullptr);
                text->setWordWrap(true);
                // A wrapped label needs a set width to work out its height; the margins leave 260
                // - 12 - 12 = 236 for the text.
                text->setFixedWidth(260);
                text->setContentsMargins(12, 12, 12, 12);
                return text;
            });
            connect(help, &QToolButton::clicked, popover, [popover] { popover->setShown(!popover->isShown()); });
            header->addWidget(help);
        }
        header->addStretch();
        layout->addLayout(header);
    }
    // The content must not be null. As a child of the section it is deleted with it.
    content->setParent(this);
    layout->addWidget(content);
}
