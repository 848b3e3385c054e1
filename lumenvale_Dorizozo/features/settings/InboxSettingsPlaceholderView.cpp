/*
 * Builds a scrolling settings page whose widgets are bound to the profile store of the window's
 * view model. Edits go from a widget into the store, and the store's change signals come back into
 * showSteps and showContext, which bring the step cards and the context editor in line with it.
 * The constructor creates the widgets first, then connects the signals, then fills both parts once
 * by hand. When the program shows the page, it also asks the store to set up the outreach steps
 * from the profile again.
 */
#include "features/settings/InboxSettingsPlaceholderView.h"

#include "features/profile/editors/KeyedCardColumn.h"
#include "features/profile/editors/ListMoves.h"
#include "features/profile/editors/SequenceLoadNotice.h"
#include "features/profile/editors/SequenceStepRow.h"
#include "features/settings/ProfileField.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsPageParts.h"
#include "models/Palette.h"
#include "services/automation/PythonBridgeService.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/SessionServices.h"
#include "ui/ProfileSection.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

InboxSettingsPlaceholderView::InboxSettingsPlaceholderView(ProfileWindowViewModel *window, const QString &linkedinHelpText, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
{
    setObjectName(QStringLiteral("inboxSettingsPage"));
    ProfileViewModel *store = window->store();
    // scrollPage hands back the page's layout through this pointer, so it has to run before
    // anything is added to the column.
    QVBoxLayout *column = nullptr;
    SettingsPageParts::scrollPage(this, window, 32, 80, &column);

    auto *linkedIn = new QWidget;
    auto *linkedInLayout = new QVBoxLayout(linkedIn);
    linkedInLayout->setContentsMargins(0, 0, 0, 0);
    linkedInLayout->setSpacing(16);
    linkedInLayout->addWidget(new ProfileField(QStringLiteral("Profile Link"), store, &EditableProfile::myLinkedInProfileLink));
    QPushButton *login = SettingsPageParts::pillButton(QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("Login / Change LinkedIn Account"), linkedIn);
    login->setObjectName(QStringLiteral("linkedInLoginButton"));
    // The bridge is looked up inside the lambda, so a click reaches the one that is current then,
    // not the one from the time the page was built.
    connect(login, &QPushButton::clicked, this, [] { SessionServices::currentBridge().openLinkedInLoginBrowser(); });
    linkedInLayout->addWidget(login, 0, Qt::AlignLeft);
    column->addWidget(new ProfileSection(QStringLiteral("My LinkedIn Profile"), linkedIn));

    column->addWidget(new ProfileSection(QStringLiteral("Inbox Processing Depth"),
                                         new ProfileField(QStringLiteral("Days of Inbox History to Process"), store, &EditableProfile::daysInboxToProcess,
                                                                         ProfileField::Number::Count),
                                         QStringLiteral("Specify how many past days of messages the agent should analyze in your LinkedIn inbox. "
                                                        "A larger number means more history but may take longer.")));
    column->addWidget(new ProfileSection(QStringLiteral("Outreach Message Sequence"), buildSequence(), linkedinHelpText));
    column->addWidget(buildContext());
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(209,213,219,0.5);"));
    column->addWidget(divider);

    // Both slots use m_steps and m_context, which buildSequence and buildContext set, so the
    // connections and the first calls come after those two.
    connect(store, &ProfileViewModel::outreachSequenceItemsChanged, this, &InboxSettingsPlaceholderView::showSteps);
    connect(store, &ProfileViewModel::profileChanged, this, &InboxSettingsPlaceholderView::showContext);
    // The signals only report later changes; these calls show what the store holds already.
    showSteps();
    showContext();
}

QWidget *InboxSettingsPlaceholderView::buildSequence()
{
    auto *sequence = new QWidget;
    auto *layout = new QVBoxLayout(sequence);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SequenceLoadNotice(m_window->store(), sequence));
    // The column is given a way to make cards instead of finished cards. The position it passes
    // along is ignored, because makeStepRow finds the step by its id.
    m_steps = new KeyedCardColumn(0, [this](const QUuid &id, qsizetype) { return makeStepRow(id); }, sequence);
    m_steps->setObjectName(QStringLiteral("inboxSequenceSteps"));
    layout->addWidget(m_steps);
    layout->addSpacing(20);
    QPushButton *add = SettingsPageParts::pillButton(QStringLiteral("plus.circle.fill"), QStringLiteral("Add Message to Sequence"), sequence);
    add->setObjectName(QStringLiteral("addSequenceStep"));
    // No card is built here. The click only tells the store, and the cards follow when
    // outreachSequenceItemsChanged runs showSteps.
    connect(add, &QPushButton::clicked, this, [this] { m_window->store()->addSequenceStep(); });
    layout->addWidget(add, 0, Qt::AlignHCenter);
    return sequence;
}

QWidget *InboxSettingsPlaceholderView::buildContext()
{
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 11);
    layout->setSpacing(5);
    layout->addWidget(TextStyle::label(QStringLiteral("Additional Context for AI Drafts"), 14, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), block));
    m_context = new QTextEdit(block);
    m_context->setObjectName(QStringLiteral("inboxDraftContext"));
    // Only plain text goes to the store and is compared with it, so formatting from a paste is not
    // taken in.
    m_context->setAcceptRichText(false);
    m_context->setMinimumHeight(100);
    m_context->setMaximumHeight(200);
    m_context->setFont(TextStyle::font(13));
    m_context->setStyleSheet(QStringLiteral("QTextEdit { background: white; border: 1px solid #DADADA; border-radius: 5px; padding: 4px; }"));
    // This also fires when showContext sets the text, not only on typing. The call to showContext
    // puts the store's text back if the store did not keep what was typed, and the round ends as
    // soon as editor and store agree.
    connect(m_context, &QTextEdit::textChanged, this, [this] {
        m_window->store()->setText(&EditableProfile::inboxDraftContext, m_context->toPlainText());
        showContext();
    });
    layout->addWidget(m_context);
    layout->addWidget(TextStyle::label(QStringLiteral("Provide extra instructions or context for the AI when drafting inbox replies."), 11, QFont::Normal,
                                       colorFromHex(QStringLiteral("6B7280")), block));
    return block;
}

QWidget *InboxSettingsPlaceholderView::makeStepRow(const QUuid &id)
{
    ProfileViewModel *store = m_window->store();
    // at() needs an index in range, so the id must belong to a step the store holds at this
    // moment. The step is copied, so later changes to the list do not reach the value the row is
    // built from.
    const OutreachSequenceItem step = store->outreachSequenceItems().at(ListMoves::indexOfId(store->outreachSequenceItems(), id));
    auto *row = new SequenceStepRow(step, SequenceStepRow::Spacing{20, 15, 20}, m_steps);
    // The store itself is the receiver: edits and deletions in a row go straight to it and do not
    // pass through this page.
    connect(row, &SequenceStepRow::stepEdited, store, &ProfileViewModel::updateSequenceStep);
    connect(row, &SequenceStepRow::deleteRequested, store, &ProfileViewModel::deleteSequenceStep);
    return row;
}

void InboxSettingsPlaceholderView::showSteps()
{
    SequenceStepRow::showSteps(m_steps, m_window->store()->outreachSequenceItems());
}

void InboxSettingsPlaceholderView::showContext()
{
    const QString stored = m_window->store()->text(&EditableProfile::inboxDraftContext);
    // setPlainText moves the cursor to the start and clears the undo history, so equal text is
    // left alone. Without the check, typing would be disturbed and textChanged would call this
    // method again without end.
    if (m_context->toPlainText() != stored)
        m_context->setPlainText(stored);
}

void InboxSettingsPlaceholderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They do not cause a reload.
    if (event->spontaneous())
        return;
    // The stored sequence lands under the edits: a step typed into meanwhile keeps what was typed.
    printConsoleLine(QStringLiteral("🔄 [InboxSettings] Force refreshing outreach sequences from Supabase..."));
    m_window->store()->initializeOutreachSequenceItemsFromProfile();
}
