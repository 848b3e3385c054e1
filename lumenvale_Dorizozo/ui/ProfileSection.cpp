/*
 * Stacks an optional header above a content widget. When there is help text, the header gets a
 * symbol whose popover opens in two ways: a resting pointer lets a single-shot timer run out, and
 * a click shows it at once. The event filter starts and stops the timer, while the connections
 * made in the constructor do the showing.
 */
#include "ui/ProfileSection.h"

#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/CompatiblePopover.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QEvent>
#include <QVBoxLayout>

ProfileSection::ProfileSection(const QString &title, QWidget *content, const QString &helpText, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("profileSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Help text alone is enough for a header; its title label is then empty.
    if (!title.isEmpty() || !helpText.isEmpty()) {
        auto *header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 4);
        header->addWidget(TextStyle::label(title, 16, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), this));
        if (!helpText.isEmpty()) {
            auto *help = new QToolButton(this);
            help->setObjectName(QStringLiteral("sectionHelp"));
            help->setIcon(Icons::named(QStringLiteral("questionmark.circle"), Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.8)));
            help->setIconSize({14, 14});
            help->setAutoRaise(true);
            // The lambda keeps its own copy of the help text, as it can outlive the constructor's
            // reference parameter.
            auto *popover = new CompatiblePopover(help, std::nullopt, [helpText] {
                QLabel *text = TextStyle::label(helpText, 12, QFont::Normal, colorFromHex(QStringLiteral("111827")), nullptr);
                text->setWordWrap(true);
                text->setFixedWidth(260);
                text->setContentsMargins(12, 12, 12, 12);
                return text;
            });
            m_hoverTimer = new QTimer(this);
            m_hoverTimer->setSingleShot(true);
            m_hoverTimer->setInterval(DelayScale::scaledMs(hoverDelayMs));
            connect(m_hoverTimer, &QTimer::timeout, popover, [popover] { popover->setShown(true); });
            connect(help, &QToolButton::clicked, popover, [this, popover] {
                // Otherwise the pending hover would ask for the popover again after the click,
                // even if it had been closed by then.
                m_hoverTimer->stop();
                popover->setShown(true);
            });
            help->installEventFilter(this);
            // The event filter matches on this pointer, and by now the timer it starts exists.
            m_help = help;
            header->addWidget(help);
        }
        header->addStretch();
        layout->addLayout(header);
    }
    // The content must not be null, as it is used unchecked. Reparenting makes the section its
    // owner.
    content->setParent(this);
    layout->addWidget(content);
}

bool ProfileSection::eventFilter(QObject *watched, QEvent *event)
{
    // Resting on the help symbol opens the help; passing over it does not.
    if (watched == m_help && event->type() == QEvent::Enter)
        m_hoverTimer->start();
    else if (watched == m_help && event->type() == QEvent::Leave)
        m_hoverTimer->stop();
    // Enter and Leave are observed, not consumed, so the button still gets them for its auto-raise
    // look.
    return QWidget::eventFilter(watched, event);
}
