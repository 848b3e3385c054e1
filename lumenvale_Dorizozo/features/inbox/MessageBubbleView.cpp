/*
 * Builds one chat bubble from a stored copy of the message, with bubbleLook deciding its side,
 * colours and controls. The widgets are made once in the constructor; afterwards
 * showRegeneration() merely switches between the text and the placeholder bars. Clicks pass the
 * stored copy on to the view model or to the edit callback. No method replaces that copy, so a
 * changed message needs a new bubble.
 */
#include "features/inbox/MessageBubbleView.h"

#include "features/inbox/InboxLabels.h"
#include "features/inbox/InboxPlaceholders.h"
#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/Palette.h"
#include "services/infra/ConsoleLine.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// The view model must not be null, since the constructor already reads it through
// showRegeneration(), and it has to outlive the bubble because the clicks use it later.
MessageBubbleView::MessageBubbleView(const LinkedInMessage &line, LinkedInInboxViewModel *viewModel,
                                     std::function<void(const LinkedInMessage &)> onEdit, QWidget *parent)
    : QWidget(parent)
    , m_line(line)
    , m_viewModel(viewModel)
    , m_onEdit(std::move(onEdit))
{
    setObjectName(QStringLiteral("messageBubble"));
    const InboxScreenRules::BubbleLook look = InboxScreenRules::bubbleLook(line);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);
    if (look.onRight) {
        // The fixed 50 keeps the far side free. Stretch 100 for the column against 1 for the
        // spacer gives the bubble about 99% of the width being shared (100 of 101 parts).
        row->addSpacing(50);
        row->addStretch(1);
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        // Without an alignment the bubble takes the row's width, so wrapped text is never cut.
        column->addWidget(buildBubble());
        if (QWidget *status = buildStatusRow())
            column->addWidget(status, 0, Qt::AlignRight);
        row->addLayout(column, 100);
    } else {
        row->addWidget(buildBubble(), 100);
        row->addStretch(1);
        row->addSpacing(50);
    }
    // Must come after buildBubble(), which creates the m_text and m_bars that this call shows or
    // hides.
    showRegeneration();
}

// Puts the text and the bars into the same layout. Both exist from the start, and
// showRegeneration() picks the one that is seen.
QWidget *MessageBubbleView::buildBubble()
{
    const InboxScreenRules::BubbleLook look = InboxScreenRules::bubbleLook(m_line);
    auto *bubble = new CardFrame(this, look.fill, look.bordered ? Palette::accentOrange() : QColor(Qt::transparent), 16);
    bubble->setObjectName(QStringLiteral("bubbleFrame"));
    bubble->setProperty("bordered", look.bordered);
    auto *layout = new QVBoxLayout(bubble);
    layout->setContentsMargins(15, 10, 15, 10);
    m_text = TextStyle::label(m_line.content, 13, QFont::Normal, Palette::inkBlack(), bubble);
    m_text->setObjectName(QStringLiteral("bubbleText"));
    // A QLabel otherwise guesses the format, and a message holding <b>hi</b> would come out bold
    // instead of showing those characters.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text);
    m_bars = InboxPlaceholders::skeletonDraftText(0.5, bubble);
    m_bars->setObjectName(QStringLiteral("regenerationBars"));
    layout->addWidget(m_bars);
    return bubble;
}

QWidget *MessageBubbleView::iconButton(const QString &name, const QString &icon, const QColor &tint, const std::function<void()> &action)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setIcon(Icons::named(icon, tint));
    button->setIconSize({12, 12});
    button->setFixedSize(24, 24);
    button->setCursor(Qt::PointingHandCursor);
    // A radius of 12 on a 24 by 24 button makes it a full circle.
    button->setStyleSheet(QStringLiteral("QPushButton { background: #E5E5E5; border: none; border-radius: 12px; }"));
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// Returns null for an incoming line and for an outgoing one with nothing to offer, so the caller
// has to test the result. "Do Task" is tried first and returns at once, so such a line gets no
// pencil, checkmark or status label.
QWidget *MessageBubbleView::buildStatusRow()
{
    const InboxScreenRules::BubbleLook look = InboxScreenRules::bubbleLook(m_line);
    if (!look.onRight)
        return nullptr;
    if (look.showsDoTask) {
        auto *task = new QPushButton(Icons::named(QStringLiteral("hammer.fill"), Palette::inkBlack()), QStringLiteral("Do Task"), this);
        task->setObjectName(QStringLiteral("doTaskButton"));
        task->setFont(TextStyle::font(11));
        task->setCursor(Qt::PointingHandCursor);
        task->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #D1D5DB; border: none; border-radius: 12px; padding: 5px 10px; }"));
        // The click handler holds its own copy of the function and calls it without a test, so a
        // line whose look has showsDoTask set must carry a callable onDoTask.
        const std::function<void()> doTask = m_line.onDoTask;
        connect(task, &QPushButton::clicked, this, [doTask] { doTask(); });
        return task;
    }
    if (!look.showsApprove)
        return nullptr;
    auto *status = new QWidget(this);
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(0, 0, 5, 0);
    row->setSpacing(8);
    if (look.showsEdit) {
        row->addWidget(iconButton(QStringLiteral("editDraftButton"), QStringLiteral("pencil"), Palette::systemOrange(), [this] {
            printConsoleLine(QStringLiteral("[onTapGesture] Edit icon tapped for draft ID: %1, Content: '%2'").arg(m_line.id.toString(QUuid::WithoutBraces), m_line.content));
            // The edit callback may be empty; the pencil then does no more than print its console
            // line.
            if (m_onEdit)
                m_onEdit(m_line);
        }));
    }
    row->addWidget(iconButton(QStringLiteral("approveButton"), QStringLiteral("checkmark.circle.fill"), Palette::accentOrange(), [this] {
        printConsoleLine(QStringLiteral("[onTapGesture] Checkmark button tapped for message ID: %1. Calling toggle function.").arg(m_line.id.toString(QUuid::WithoutBraces)));
        m_viewModel->toggleScheduleStatus(m_line);
    }));
    // The label takes the status as it was when the bubble was built, and the checkmark's handler
    // does not touch it.
    row->addWidget(new InboxStatusLabel(m_line.status, status));
    return status;
}

// The bubble connects to no signal of the view model, so its owner must call this again whenever
// the regeneration marker changes.
void MessageBubbleView::showRegeneration()
{
    const bool regenerating = m_viewModel->regeneratingMessageId() == m_line.id;
    m_text->setVisible(!regenerating);
    m_bars->setVisible(regenerating);
}

void MessageBubbleView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("Copy Text"));
    connect(copy, &QAction::triggered, this, &MessageBubbleView::copyText);
    // exec() blocks until the menu closes, which is why the menu can live on the stack.
    menu.exec(event->globalPos());
}

void MessageBubbleView::copyText() const
{
    // Takes the whole message whatever part is selected, even while the bars stand in for the
    // text.
    QGuiApplication::clipboard()->setText(m_line.content);
}
