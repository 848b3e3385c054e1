/*
 * Shows one message title on two channels behind tabs, with a single editor box serving both. Two
 * channels are tracked separately: m_toggle is the tab being viewed and decides which column is
 * shown, while m_editChannel is the one the edit began on and decides which column a save writes.
 * Tab clicks change the first; pressing Edit or resuming held typing sets the second.
 */
#include "features/detail/ToggleableMessageRow.h"

#include "features/detail/InvestorDetailViewModel.h"
#include "features/detail/MessageEditorBox.h"
#include "models/Palette.h"
#include "services/session/SessionServices.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

QPushButton *channelTab(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *tab = new QPushButton(text, parent);
    tab->setObjectName(objectName);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setFont(TextStyle::font(12, QFont::Medium));
    return tab;
}

// Both states have a 2px bottom border, transparent when not selected, so the label does not move
// when the tab changes.
void styleTab(QPushButton *tab, bool selected)
{
    tab->setStyleSheet(selected ? QStringLiteral("QPushButton { background: #E5E5E5; color: #111827; border: none;"
                                                 " border-bottom: 2px solid #E4865E; padding: 10px 16px 8px 16px; }")
                                : QStringLiteral("QPushButton { background: transparent; color: #6B7280; border: none;"
                                                 " border-bottom: 2px solid transparent; padding: 10px 16px 8px 16px; }"));
}

} // namespace

ToggleableMessageRow::ToggleableMessageRow(const QString &title, InvestorDetailViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("messageRow"));
    QPointer<InvestorDetailViewModel> model = viewModel;
    // The channel is read when the save runs, not when the box is built. An edit begun on LinkedIn
    // and saved while the Email tab is in view still goes to the LinkedIn column.
    m_box = new MessageEditorBox(
        title,
        [this, model](QString text) { return model->saveMessage(MessageColumns::forTitle(m_title, m_editChannel), std::move(text)); },
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);

    auto *tabs = new QWidget(this);
    auto *tabsLayout = new QHBoxLayout(tabs);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    m_linkedInTab = channelTab(QStringLiteral("linkedInTab"), tr("LinkedIn"), tabs);
    m_emailTab = channelTab(QStringLiteral("emailTab"), tr("Email"), tabs);
    tabsLayout->addWidget(m_linkedInTab);
    tabsLayout->addWidget(m_emailTab);
    tabsLayout->addStretch();
    m_box->setHeader(tabs);

    connect(m_linkedInTab, &QPushButton::clicked, this, [this] { setToggle(MessageToggle::linkedin); });
    connect(m_emailTab, &QPushButton::clicked, this, [this] { setToggle(MessageToggle::email); });
    // The tab may have changed since the place was last set, so the edit's channel and its holding
    // place are fixed together as editing starts.
    connect(m_box, &MessageEditorBox::editingStarted, this, [this] {
        m_editChannel = m_toggle;
        m_box->holdTypingAt(placeOf(m_editChannel));
    });
    // A change to the channel out of view can be ignored, because refreshTabs reads the text from
    // the view model again at the next switch.
    connect(viewModel, &InvestorDetailViewModel::messageChanged, this, [this](MessageColumn changed, const QString &text) {
        if (changed == shownColumn())
            m_box->setShownText(text);
    });
    refreshTabs();
    resumeHeldEdit();
}

UnsavedWork::Place ToggleableMessageRow::placeOf(MessageToggle channel) const
{
    const QString channelName = channel == MessageToggle::linkedin ? QStringLiteral("LinkedIn") : QStringLiteral("Email");
    // The label tells the two channels apart, as in "Cold Outreach (Email)".
    return m_viewModel->messagePlace(MessageColumns::forTitle(m_title, channel), QStringLiteral("%1 (%2)").arg(m_title, channelName));
}

// Resumes at most one edit, as there is only one editor. LinkedIn is asked first; if both channels
// hold typing, the email one is left where it is.
void ToggleableMessageRow::resumeHeldEdit()
{
    const UnsavedWork &home = SessionServices::currentUnsavedWork();
    for (const MessageToggle channel : {MessageToggle::linkedin, MessageToggle::email}) {
        if (!home.holds(placeOf(channel).key))
            continue;
        // Must come before resuming: it puts this channel's stored text into the box, which the
        // resumed edit takes as its base.
        setToggle(channel);
        m_editChannel = channel;
        m_box->holdTypingAt(placeOf(channel));
        m_box->resumeHeldEdit();
        return;
    }
    m_box->holdTypingAt(placeOf(m_toggle));
}

MessageColumn ToggleableMessageRow::shownColumn() const
{
    return MessageColumns::forTitle(m_title, m_toggle);
}

void ToggleableMessageRow::setToggle(MessageToggle toggle)
{
    m_toggle = toggle;
    refreshTabs();
}

void ToggleableMessageRow::refreshTabs()
{
    styleTab(m_linkedInTab, m_toggle == MessageToggle::linkedin);
    styleTab(m_emailTab, m_toggle == MessageToggle::email);
    // Switching channels while editing keeps the editor and its text.
    m_box->setShownText(m_viewModel->message(shownColumn()));
}
