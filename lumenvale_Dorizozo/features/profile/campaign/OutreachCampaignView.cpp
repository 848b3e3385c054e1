/*
 * Lays out the campaign screen and keeps it in step with the view model and its store. Two stacks
 * choose what is seen: the outer one switches between the empty state and the editor, the inner
 * one between loading, the step cards and a load failure. Edits go from the widgets into the
 * store, and the store's signals come back to the show methods, which read the state afresh
 * instead of keeping a copy. The save button and the unsaved mark float over the stacks outside
 * any layout, so they are placed by hand. Showing and hiding the view starts the reload and
 * invalidates one still running.
 */
#include "features/profile/campaign/OutreachCampaignView.h"

#include "features/profile/campaign/OutreachCampaignViewModel.h"
#include "features/profile/editors/KeyedCardColumn.h"
#include "features/profile/editors/ListMoves.h"
#include "features/profile/editors/SequenceLoadNotice.h"
#include "features/profile/editors/SequenceStepRow.h"
#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "models/Palette.h"
#include "ui/DottedBackgroundView.h"
#include "ui/Icons.h"
#include "ui/ProfileSection.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Turns text with ** markers into a wrapping rich-text label. Each pass replaces the first marker
// left, opening and closing in turn, so "Go to **Investor Database**" becomes "Go to <b>Investor
// Database</b>". Markers must come in pairs: an odd one leaves the bold open to the end of the
// text.
QLabel *campaignRichLabel(const QString &markedText, int pixelSize, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    // Escaping comes before the tags are put in; the other way round the <b> tags would be escaped
    // too and shown as text.
    QString html = markedText.toHtmlEscaped();
    for (bool open = true; html.contains(QStringLiteral("**")); open = !open)
        html.replace(html.indexOf(QStringLiteral("**")), 2, open ? QStringLiteral("<b>") : QStringLiteral("</b>"));
    QLabel *label = TextStyle::label(html, pixelSize, weight, color, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The members set to null here are filled by buildEditor, so it has to run before any show method
// or the outcome handler uses them. The signals are connected after that, and the two calls at the
// end bring the screen to the state the store already has.
OutreachCampaignView::OutreachCampaignView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new OutreachCampaignViewModel(this))
    , m_background(new DottedBackgroundView(1.5, 25, this))
    , m_content(new QStackedWidget(this))
    , m_editorArea(nullptr)
    , m_steps(nullptr)
    , m_saveFailure(nullptr)
    , m_saveConfirmation(nullptr)
    , m_saveButton(new QPushButton(this))
    , m_unsavedMark(TextStyle::label(QStringLiteral("Unsaved changes"), 13, QFont::Medium, Palette::systemOrange(), this))
{
    setObjectName(QStringLiteral("outreachCampaignView"));
    setWindowTitle(QStringLiteral("Outreach Campaign Editor"));
    setMinimumSize(800, 600);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::white);
    setPalette(colors);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    // The order of these two calls fixes the page numbers showContent uses: 0 is the empty state,
    // 1 the editor.
    m_content->addWidget(buildEmptyState());
    m_content->addWidget(buildEditor());
    // The dots are a sibling of the content stack, so they are put at the bottom to stay behind
    // it.
    m_background->lower();

    m_saveButton->setObjectName(QStringLiteral("saveCampaignSequence"));
    m_saveButton->setFont(TextStyle::font(14, QFont::Medium));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #E4865E; border: none; border-radius: 8px; padding: 8px 12px; }"
                                               "QPushButton:disabled { color: #111827; background: rgba(228,134,94,0.7); }"));
    // The save is a coroutine and the click returns before it ends. The button is disabled by the
    // store's processing signal, through showSaveButton, not by this handler.
    connect(m_saveButton, &QPushButton::clicked, m_viewModel, [this] { m_viewModel->saveCampaignSequence(); });
    m_unsavedMark->setObjectName(QStringLiteral("campaignUnsavedMark"));
    m_unsavedMark->setVisible(false);

    ProfileViewModel *store = m_viewModel->store();
    store->setConflictQuestion(ChangedElsewhereQuestion::over(this));
    connect(m_viewModel, &OutreachCampaignViewModel::hasCompletedProfileQuestionsChanged, this, &OutreachCampaignView::showContent);
    // Both lines are refreshed together because one signal covers both. A line with empty text is
    // hidden, so it takes up no room or spacing in the column.
    connect(m_viewModel, &OutreachCampaignViewModel::saveOutcomeChanged, this, [this] {
        m_saveFailure->setText(m_viewModel->saveFailure());
        m_saveFailure->setVisible(!m_viewModel->saveFailure().isEmpty());
        m_saveConfirmation->setText(m_viewModel->saveConfirmation());
        m_saveConfirmation->setVisible(!m_viewModel->saveConfirmation().isEmpty());
    });
    connect(store, &ProfileViewModel::isLoadingChanged, this, &OutreachCampaignView::showEditorState);
    connect(store, &ProfileViewModel::profileChanged, this, &OutreachCampaignView::showEditorState);
    connect(store, &ProfileViewModel::outreachSequenceItemsChanged, this, &OutreachCampaignView::showSteps);
    connect(store, &ProfileViewModel::isProcessingCampaignSequenceChanged, this, &OutreachCampaignView::showSaveButton);
    connect(store, &ProfileViewModel::hasUnsavedChangesChanged, this, &OutreachCampaignView::showSaveButton);
    // The session's copy may hold steps already, edited ones included.
    showSteps();
    // This also runs showEditorState and, through it, showSaveButton, so the inner page, the
    // button and the mark all get their first state here.
    showContent();
}

// Builds a fixed page: nothing on it is updated later, so no pointers to its parts are kept.
// Leaving it is a matter of showContent switching the stack.
QWidget *OutreachCampaignView::buildEmptyState()
{
    auto *page = new QWidget(m_content);
    page->setObjectName(QStringLiteral("campaignEmptyState"));
    auto *outer = new QVBoxLayout(page);
    outer->setAlignment(Qt::AlignCenter);
    // The column is 400 wide inside its 40 of padding; a centred widget only gets its size hint, so
    // the width is fixed and the wrapped texts take the height they need at that width.
    auto *column = new QWidget(page);
    column->setObjectName(QStringLiteral("campaignEmptyColumn"));
    column->setFixedWidth(400 + 2 * 40);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(32);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(8);
    for (QLabel *text : {TextStyle::label(QStringLiteral("No outreach campaign yet"), 28, QFont::Bold, colorFromHex(QStringLiteral("6B7280")), column),
                         TextStyle::label(QStringLiteral("To create your personalized outreach campaign:"), 18, QFont::Medium,
                                          colorFromHex(QStringLiteral("6B7280")), column)}) {
        text->setWordWrap(true);
        heading->addWidget(text);
    }
    layout->addLayout(heading);
    const QStringList steps{QStringLiteral("Go to **Investor Database**"), QStringLiteral("Click on **Find Matches**"),
                            QStringLiteral("Complete the onboarding questions to see your personalized campaign")};
    auto *rows = new QVBoxLayout;
    rows->setSpacing(16);
    for (qsizetype index = 0; index < steps.size(); ++index) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel *badge = TextStyle::label(QString::number(index + 1), 16, QFont::Bold, Palette::withOpacity(Palette::accentOrange(), 0.5), column);
        // A radius of 12 on a 24 by 24 square makes the badge a circle. Its rule is appended to
        // the style sheet the label already has, because setStyleSheet replaces the whole sheet
        // and would drop what was there.
        badge->setFixedSize(24, 24);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(badge->styleSheet() + QStringLiteral("QLabel { background: rgba(228,134,94,0.05); border-radius: 12px; }"));
        row->addWidget(badge, 0, Qt::AlignTop);
        // The stretch of 1 hands the text all the width the badge leaves, and the text wraps
        // within it.
        row->addWidget(campaignRichLabel(steps.at(index), 16, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), column), 1);
        rows->addLayout(row);
    }
    layout->addLayout(rows);
    outer->addWidget(column);
    return page;
}

// Builds the heading and the explanation card that head the editor column. They are static, and
// they stay in view whichever page the inner stack shows, since they sit outside it.
QWidget *OutreachCampaignView::buildIntroSection(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(24, 0, 24, 0);
    heading->setSpacing(6);
    heading->addWidget(TextStyle::label(QStringLiteral("Outreach Campaign Messages"), 28, QFont::Bold, colorFromHex(QStringLiteral("111827")), section));
    heading->addWidget(TextStyle::label(QStringLiteral("Design your automated message sequence"), 16, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), section));
    layout->addLayout(heading);

    auto *card = new QWidget(section);
    card->setObjectName(QStringLiteral("explanationCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name, so the border and background stay on the card and are
    // not inherited by the labels and icons inside it.
    card->setStyleSheet(QStringLiteral("#explanationCard { background: rgba(244,244,244,0.6); border: 1px solid rgba(228,134,94,0.2); border-radius: 12px; }"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->setSpacing(20);
    struct Explanation
    {
        QString icon;
        double opacity;
        QString title;
        QString text;
    };
    // Each entry becomes one row of the card. The text goes through campaignRichLabel, so ** marks
    // bold there; the title is a plain label and would show the asterisks.
    const QList<Explanation> explanations{
        {QStringLiteral("1.circle.fill"), 1.0, QStringLiteral("Connection Requests"),
         QStringLiteral("Use **My Investor CRM** to send initial LinkedIn connection requests to investors.")},
        {QStringLiteral("2.circle.fill"), 1.0, QStringLiteral("Follow-up Messages"),
         QStringLiteral("Once investors accept your connection, they appear in **LinkedIn Inbox** where these campaign messages are automatically sent.")},
        {QStringLiteral("info.circle.fill"), 0.8, QStringLiteral("Important"),
         QStringLiteral("Make sure to set up and actively use the **LinkedIn Inbox** tool for the campaign messages to be sent automatically.")},
    };
    for (const Explanation &explanation : explanations) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *icon = new QLabel(card);
        icon->setFixedWidth(20);
        icon->setPixmap(Icons::pixmap(explanation.icon, {16, 16}, Palette::withOpacity(Palette::accentOrange(), explanation.opacity), devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(TextStyle::label(explanation.title, 14, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), card));
        texts->addWidget(campaignRichLabel(explanation.text, 13, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), card));
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    layout->addWidget(card);
    return section;
}

// Builds the scrolling editor page and fills in the widgets the show methods need: the two outcome
// lines, the inner stack and the column of steps. The view model has to exist already, because the
// load notice is given its store here.
QWidget *OutreachCampaignView::buildEditor()
{
    auto *scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("campaignScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area, its viewport and the host each have to let the background through; if one
    // of them were filled, it would cover the dots behind the page.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #campaignColumnHost { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("campaignColumnHost"));
    auto *hostLayout = new QHBoxLayout(host);
    hostLayout->setContentsMargins(40, 200, 40, 40);
    auto *column = new QWidget(host);
    // The column follows the window's width up to 1000 and grows no further on wider windows.
    column->setMaximumWidth(1000);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(40);
    layout->addWidget(buildIntroSection(column));

    m_saveFailure = TextStyle::label(QString(), 13, QFont::Medium, Qt::red, column);
    m_saveFailure->setObjectName(QStringLiteral("campaignSaveFailure"));
    m_saveFailure->setWordWrap(true);
    // Both outcome lines start hidden and are shown by the saveOutcomeChanged handler once there
    // is text for them.
    m_saveFailure->setVisible(false);
    layout->addWidget(m_saveFailure);
    m_saveConfirmation = TextStyle::label(QString(), 13, QFont::Medium, Palette::systemGreen(), column);
    m_saveConfirmation->setObjectName(QStringLiteral("campaignSaveConfirmation"));
    m_saveConfirmation->setVisible(false);
    layout->addWidget(m_saveConfirmation);
    layout->addWidget(new SequenceLoadNotice(m_viewModel->store(), column));

    m_editorArea = new QStackedWidget(column);
    QLabel *loading = TextStyle::label(QStringLiteral("Loading campaign settings..."), 14, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), m_editorArea);
    loading->setObjectName(QStringLiteral("campaignLoading"));
    loading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    loading->setContentsMargins(0, 50, 0, 0);
    QLabel *unavailable = TextStyle::label(QStringLiteral("Could not load profile information."), 14, QFont::Normal, Qt::red, m_editorArea);
    unavailable->setObjectName(QStringLiteral("campaignUnavailable"));
    unavailable->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    unavailable->setContentsMargins(0, 50, 0, 0);

    auto *sequence = new QWidget;
    auto *sequenceLayout = new QVBoxLayout(sequence);
    sequenceLayout->setContentsMargins(20, 20, 20, 20);
    sequenceLayout->setSpacing(0);
    // The column asks for a row by step id. The position it also passes is ignored, because
    // makeStepRow looks the step up in the store's list. Later calls of showSteps hand the column
    // the list to show.
    m_steps = new KeyedCardColumn(0, [this](const QUuid &id, qsizetype) { return makeStepRow(id); }, sequence);
    m_steps->setObjectName(QStringLiteral("campaignSteps"));
    sequenceLayout->addWidget(m_steps);
    sequenceLayout->addSpacing(25);
    auto *add = new QPushButton(Icons::named(QStringLiteral("plus.circle.fill"), Palette::accentOrange()), QStringLiteral("Add Message to Sequence"), sequence);
    add->setObjectName(QStringLiteral("addSequenceStep"));
    add->setFont(TextStyle::font(14, QFont::Medium));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { color: #E4865E; padding: 12px 16px; background: rgba(244,244,244,0.6);"
                                      " border: 1px solid rgba(209,213,219,0.4); border-radius: 10px; }"));
    sequenceLayout->addWidget(add, 0, Qt::AlignHCenter);
    // The click changes the store alone. Rows are not added here but come from showSteps, which
    // keeps the store's list the single source of what is on screen.
    connect(add, &QPushButton::clicked, this, [this] { m_viewModel->store()->addSequenceStep(); });
    auto *section = new ProfileSection(QString(), sequence, QString(), m_editorArea);

    // The order matters: showEditorState picks 0 for loading, 1 for the steps and 2 for the
    // failure by number. A page inserted between them would shift those numbers.
    m_editorArea->addWidget(loading);
    m_editorArea->addWidget(section);
    m_editorArea->addWidget(unavailable);
    layout->addWidget(m_editorArea);
    layout->addStretch();
    hostLayout->addWidget(column);
    // The host was made without a parent; the scroll area takes ownership of it here, after its
    // layout is complete.
    scroll->setWidget(host);
    return scroll;
}

// Makes the card for one step from a copy of the store's item. The id must be in the store's list
// when this is called, because the result of the lookup goes straight into at(), which needs a
// valid index. Edits and deletions are wired directly to the store, so the view does not have to
// track them.
QWidget *OutreachCampaignView::makeStepRow(const QUuid &id)
{
    ProfileViewModel *store = m_viewModel->store();
    const OutreachSequenceItem step = store->outreachSequenceItems().at(ListMoves::indexOfId(store->outreachSequenceItems(), id));
    auto *row = new SequenceStepRow(step, SequenceStepRow::Spacing{0, 20, 24}, m_steps);
    connect(row, &SequenceStepRow::stepEdited, store, &ProfileViewModel::updateSequenceStep);
    connect(row, &SequenceStepRow::deleteRequested, store, &ProfileViewModel::deleteSequenceStep);
    return row;
}

// Chooses the outer page from the questionnaire flag, then refreshes the inner one too, since the
// save button's visibility depends on the same flag.
void OutreachCampaignView::showContent()
{
    m_content->setCurrentIndex(m_viewModel->hasCompletedProfileQuestions() ? 1 : 0);
    showEditorState();
}

// Chooses the inner page. A profile that is present wins, even during a load; without one, a
// running load shows the loading text, and no load shows the failure.
void OutreachCampaignView::showEditorState()
{
    const ProfileViewModel *store = m_viewModel->store();
    // A reload keeps the editor on screen: what is typed meanwhile stays.
    m_editorArea->setCurrentIndex(store->profile() ? 1 : store->isLoading() ? 0 : 2);
    showSaveButton();
}

// Runs for each change of the store's list, and once from the constructor for steps that were
// there before the signal was connected.
void OutreachCampaignView::showSteps()
{
    SequenceStepRow::showSteps(m_steps, m_viewModel->store()->outreachSequenceItems());
}

// Brings the button and the unsaved mark in line with the store. Both need a completed
// questionnaire and a loaded profile; otherwise they would float over the empty state or the
// loading text. While the store is processing, the button stays visible but disabled and its text
// says why.
void OutreachCampaignView::showSaveButton()
{
    const ProfileViewModel *store = m_viewModel->store();
    const bool processing = store->isProcessingCampaignSequence();
    const bool editing = m_viewModel->hasCompletedProfileQuestions() && store->profile().has_value();
    m_saveButton->setVisible(editing);
    m_unsavedMark->setVisible(editing && store->hasUnsavedChanges());
    m_saveButton->setEnabled(!processing);
    m_saveButton->setText(processing ? QStringLiteral("Regenerating all the messages...") : QStringLiteral("Save Campaign Sequence"));
    // The empty icon removes the checkmark while the work runs.
    m_saveButton->setIcon(processing ? QIcon() : Icons::named(QStringLiteral("checkmark.circle.fill"), colorFromHex(QStringLiteral("111827"))));
    // No layout sizes the button, and its two texts differ in length, so it is resized here first;
    // placeSaveButton then uses the new width to keep the right edge in place.
    m_saveButton->adjustSize();
    placeSaveButton();
}

// Puts the button 10 from the right edge and 16 from the top, with the mark 12 to its left and
// centred on its height. In a view 1000 wide, a button of 220 by 36 lands at x 770, and a mark of
// 120 by 16 at x 638, y 26. Call it whenever the width of the view or of the button changes.
void OutreachCampaignView::placeSaveButton()
{
    m_saveButton->move(width() - m_saveButton->width() - 10, 16);
    // The button and the mark are siblings of the content stack and would be covered by it if they
    // were not raised.
    m_saveButton->raise();
    m_unsavedMark->adjustSize();
    m_unsavedMark->move(m_saveButton->x() - m_unsavedMark->width() - 12, m_saveButton->y() + (m_saveButton->height() - m_unsavedMark->height()) / 2);
    m_unsavedMark->raise();
}

void OutreachCampaignView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored. It
    // is not a new appearance, so it must not start another forced reload.
    if (event->spontaneous())
        return;
    m_viewModel->appear();
}

void OutreachCampaignView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The same test as in showEvent keeps the two in step: minimising the window does not
    // invalidate a reload that is under way.
    if (!event->spontaneous())
        m_viewModel->disappear();
}

// The background and the floating button belong to no layout, so they follow the view's size from
// here.
void OutreachCampaignView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    placeSaveButton();
}
