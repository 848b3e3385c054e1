/*
 * Builds the inbox's list column once, then keeps it in step with the view model through signals.
 * The show methods take no data from a signal: each reads the view model's present state, so one
 * method can serve several signals. Input goes the other way: clicks and arrow keys write to the
 * view model, and the signals it sends bring the change back to the widgets. The rows come from
 * the list model, which must hold the new threads before the selection can be looked up in it.
 */
#include "features/inbox/ConversationListColumn.h"

#include "features/inbox/ConversationListModel.h"
#include "features/inbox/ConversationRowDelegate.h"
#include "features/inbox/InboxPlaceholders.h"
#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/StateMessageView.h"
#include "ui/TextStyle.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The values are page numbers of m_states. The constructor inserts the pages in this same order,
// because insertWidget appends when the number lies beyond the pages already there; a page
// inserted out of turn would end up under another number.
enum ListState { PlaceholderRows, EmptyState, Rows, LoadFailed };

} // namespace

// The widgets are built first, the signals connected next and the first fill done last, since
// showThreads reaches the staple button, both buttons of the bulk bar and all the pages.
ConversationListColumn::ConversationListColumn(LinkedInInboxViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new ConversationListModel(this))
    , m_delegate(new ConversationRowDelegate(this))
    , m_list(new QListView(this))
    , m_states(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("conversationListColumn"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(buildStapleButton());
    layout->addWidget(buildBulkBar());
    layout->addWidget(m_states, 1);

    m_list->setObjectName(QStringLiteral("conversationList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The view takes one row's size for all rows, which spares it measuring a long list. The
    // delegate therefore has to give each row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: #F4F4F4; }"));
    connect(m_list, &QListView::clicked, this, &ConversationListColumn::clickRow);
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would hang on an object the view no longer uses.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &ConversationListColumn::followCurrentRow);
    m_states->insertWidget(PlaceholderRows, buildPlaceholderRows());
    m_states->insertWidget(EmptyState, buildEmptyState());
    m_states->insertWidget(Rows, m_list);
    m_loadFailed = new LoadFailedView(m_states);
    m_loadFailed->setObjectName(QStringLiteral("conversationsLoadFailed"));
    connect(m_loadFailed, &LoadFailedView::retryRequested, m_viewModel, [this] { m_viewModel->retryLoad(); });
    m_states->insertWidget(LoadFailed, m_loadFailed);

    connect(m_viewModel, &LinkedInInboxViewModel::chatThreadsChanged, this, &ConversationListColumn::showThreads);
    connect(m_viewModel, &LinkedInInboxViewModel::isLoadingChanged, this, &ConversationListColumn::showState);
    connect(m_viewModel, &LinkedInInboxViewModel::isReadyForDisplayChanged, this, &ConversationListColumn::showState);
    connect(m_viewModel, &LinkedInInboxViewModel::threadsLoadFailureChanged, this, &ConversationListColumn::showState);
    connect(m_viewModel, &LinkedInInboxViewModel::selectedChatIDChanged, this, &ConversationListColumn::showSelection);
    connect(m_viewModel, &LinkedInInboxViewModel::isStapleViewActiveChanged, this, &ConversationListColumn::showStapleButton);
    connect(m_viewModel, &LinkedInInboxViewModel::isContactSelectionModeActiveChanged, this, &ConversationListColumn::showBulkBar);
    connect(m_viewModel, &LinkedInInboxViewModel::selectedContactIDsChanged, this, &ConversationListColumn::showBulkBar);
    // The signals report later changes only, so what the view model already holds is shown here.
    showThreads();
}

QWidget *ConversationListColumn::buildStapleButton()
{
    m_stapleButton = new QPushButton(this);
    m_stapleButton->setObjectName(QStringLiteral("stapleButton"));
    m_stapleButton->setFont(TextStyle::font(13, QFont::Medium));
    m_stapleButton->setCursor(Qt::PointingHandCursor);
    m_stapleButton->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: #D1D5DB; border: none; border-radius: 8px; padding: 8px 12px; }"));
    // The font and style sheet are set before this call because both go into the size hint it
    // measures.
    fitStapleButton();
    connect(m_stapleButton, &QPushButton::clicked, this, [this] {
        // The state is read at the moment of the click, so the one button both enters and leaves
        // the staple view.
        if (m_viewModel->isStapleViewActive())
            m_viewModel->deactivateStapleView();
        else
            m_viewModel->activateStapleView();
    });
    return m_stapleButton;
}

// The buttons keep the width of their longest title, so the column never cuts one off.
void ConversationListColumn::fitStapleButton()
{
    m_stapleButton->setIcon(Icons::named(QStringLiteral("rectangle.stack.badge.play.fill"), Palette::inkBlack()));
    // This title is only there to be measured, with a count of four digits; showThreads replaces
    // it at the end of the constructor. The width found is a minimum, so a longer title can still
    // ask for more.
    m_stapleButton->setText(QStringLiteral("Process Inbox Staple (9999)"));
    m_stapleButton->setMinimumWidth(m_stapleButton->sizeHint().width());
}

// Puts each look on the real button in turn and keeps the largest size hint: two modes times three
// draft and scheduled cases make six looks. A title that bulkButtonLook gives only for some other
// combination has to be added to the list here to be counted.
void ConversationListColumn::fitBulkButton()
{
    int widest = 0;
    for (const bool bulkMode : {false, true}) {
        for (const auto &[anyDraft, anyScheduled] : {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
            const InboxScreenRules::BulkButtonLook look = InboxScreenRules::bulkButtonLook(bulkMode, anyDraft, anyScheduled);
            m_bulkButton->setText(look.title);
            m_bulkButton->setIcon(Icons::named(look.icon, look.iconColor));
            // Set before the measurement, because the padding and a possible 1px border are part
            // of the width.
            m_bulkButton->setStyleSheet(bulkButtonStyle(look));
            widest = std::max(widest, m_bulkButton->sizeHint().width());
        }
    }
    m_bulkButton->setMinimumWidth(widest);
}

// An invalid colour is how a look says it has no fill or no outline. With neither, the result
// reads "background: transparent; border: none". QColor::name() writes #RRGGBB, so any
// transparency in a look's colour is lost here.
QString ConversationListColumn::bulkButtonStyle(const InboxScreenRules::BulkButtonLook &look)
{
    const QString fill = look.fill.isValid() ? look.fill.name() : QStringLiteral("transparent");
    const QString border = look.outline.isValid() ? QStringLiteral("1px solid %1").arg(look.outline.name()) : QStringLiteral("none");
    return QStringLiteral("QPushButton { color: %1; background: %2; border: %3; border-radius: 12px; padding: 6px 10px; }").arg(look.titleColor.name(), fill, border);
}

// The title depends on the conversations as well as on the mode, so this runs both when the staple
// view is switched and, through showThreads, when the list changes.
void ConversationListColumn::showStapleButton()
{
    const bool active = m_viewModel->isStapleViewActive();
    m_stapleButton->setText(InboxScreenRules::stapleButtonTitle(active, m_viewModel->chatThreads()));
    m_stapleButton->setIcon(Icons::named(active ? QStringLiteral("xmark.circle.fill") : QStringLiteral("rectangle.stack.badge.play.fill"), Palette::inkBlack()));
}

// One button carries both steps of the bulk mode: the first click switches the mode on, and a
// click while it is on performs the action. The exit button is the way out without acting, and
// showBulkBar shows it only in that mode.
QWidget *ConversationListColumn::buildBulkBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    m_bulkButton = new QPushButton(bar);
    m_bulkButton->setObjectName(QStringLiteral("bulkActionButton"));
    m_bulkButton->setFont(TextStyle::font(11));
    m_bulkButton->setCursor(Qt::PointingHandCursor);
    connect(m_bulkButton, &QPushButton::clicked, this, [this] {
        if (m_viewModel->isContactSelectionModeActive())
            m_viewModel->performBulkAction();
        else
            m_viewModel->toggleBulkSelectionMode();
    });
    // Needs m_bulkButton with its font set. It leaves the last look it tried on the button, which
    // stays until showBulkBar runs.
    fitBulkButton();
    m_exitBulk = new QPushButton(Icons::named(QStringLiteral("xmark.circle.fill"), Palette::steelGray()), QString(), bar);
    m_exitBulk->setObjectName(QStringLiteral("exitBulkButton"));
    m_exitBulk->setFlat(true);
    m_exitBulk->setIconSize({20, 20});
    m_exitBulk->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_exitBulk, &QPushButton::clicked, m_viewModel, &LinkedInInboxViewModel::toggleBulkSelectionMode);
    layout->addStretch(1);
    layout->addWidget(m_bulkButton);
    layout->addStretch(1);
    layout->addWidget(m_exitBulk);
    return bar;
}

QWidget *ConversationListColumn::buildEmptyState()
{
    QWidget *box = InboxPlaceholders::iconMessage(QStringLiteral("message.and.waveform"), QStringLiteral("No Conversations"),
                                                  QStringLiteral("Run the Draft Response Agent to collect data from your LinkedIn"), QMargins(20, 0, 20, 0), this);
    box->setObjectName(QStringLiteral("noConversations"));
    return box;
}

QWidget *ConversationListColumn::buildPlaceholderRows()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("placeholderRows"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (int index = 0; index < 8; ++index)
        layout->addWidget(InboxPlaceholders::skeletonRow(column));
    // Takes up the spare height, so the eight rows stay together at the top instead of spreading
    // over the column.
    layout->addStretch(1);
    return column;
}

QString ConversationListColumn::displayState() const
{
    switch (m_states->currentIndex()) {
    case PlaceholderRows:
        return QStringLiteral("placeholders");
    case EmptyState:
        return QStringLiteral("empty");
    default:
        return QStringLiteral("rows");
    }
}

void ConversationListColumn::clickRow(const QModelIndex &index)
{
    const QString chatId = index.data(ConversationListModel::ThreadIdRole).toString();
    // An invalid index gives no data and so an empty id; nothing is selected then.
    if (chatId.isEmpty())
        return;
    if (!m_viewModel->isContactSelectionModeActive()) {
        m_viewModel->setSelectedChatID(chatId);
        return;
    }
    // Works on a copy and hands the whole set back, so the change goes through the view model's
    // setter.
    QSet<QString> selected = m_viewModel->selectedContactIDs();
    // remove() returns false when the id was not in the set, which makes this a toggle: with {a,
    // b} selected, a click on b leaves {a}, and a click on c gives {a, b, c}.
    if (!selected.remove(chatId))
        selected.insert(chatId);
    m_viewModel->setSelectedContactIDs(selected);
    // The press has already moved the list's highlight to the clicked row. In bulk mode the open
    // conversation has not changed, so the highlight is put back on it, or cleared when none is
    // open.
    showSelection();
}

// The arrow keys move the current row: the pane follows it. A press of the mouse moves it too,
// and the click that follows selects the row, so only a move without a button opens it here.
void ConversationListColumn::followCurrentRow(const QModelIndex &current)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton || m_viewModel->isContactSelectionModeActive())
        return;
    const QString chatId = current.data(ConversationListModel::ThreadIdRole).toString();
    // showSelection moves the current row as well and so ends up here. The comparison stops that
    // round trip, because the id is then already the selected one.
    if (!chatId.isEmpty() && m_viewModel->selectedChatID() != chatId)
        m_viewModel->setSelectedChatID(chatId);
}

// The model takes the threads first because showSelection looks the selected id up in its rows. A
// reset of the model drops the view's selection, so showSelection has to follow it to put the
// highlight back.
void ConversationListColumn::showThreads()
{
    m_model->setThreads(m_viewModel->chatThreads());
    showStapleButton();
    showState();
    showBulkBar();
    showSelection();
}

// The first case that fits wins. Conversations already there stay on screen through a reload or a
// failed load; an empty list counts as empty only when the view model is ready and not loading.
// With no threads, ready but still loading, the placeholder rows show.
void ConversationListColumn::showState()
{
    const QList<ChatThreadInfo> &threads = m_viewModel->chatThreads();
    const std::optional<FailureSentence> &failure = m_viewModel->threadsLoadFailure();
    if (failure)
        m_loadFailed->setFailure(*failure);
    if (!threads.isEmpty())
        m_states->setCurrentIndex(Rows);
    // Conversations that could not be loaded are said so, never shown as none.
    else if (failure)
        m_states->setCurrentIndex(LoadFailed);
    else if (m_viewModel->isReadyForDisplay() && !m_viewModel->isLoading())
        m_states->setCurrentIndex(EmptyState);
    else
        m_states->setCurrentIndex(PlaceholderRows);
}

// Runs on a change of the mode, of the bulk selection or of the conversations, since the button's
// look and its enabled state depend on all three.
void ConversationListColumn::showBulkBar()
{
    const bool bulkMode = m_viewModel->isContactSelectionModeActive();
    const bool anyDraft = !m_viewModel->draftChatIDs().isEmpty();
    const bool anyScheduled = !m_viewModel->scheduledChatIDs().isEmpty();
    const InboxScreenRules::BulkButtonLook look = InboxScreenRules::bulkButtonLook(bulkMode, anyDraft, anyScheduled);
    m_bulkButton->setText(look.title);
    m_bulkButton->setIcon(Icons::named(look.icon, look.iconColor));
    m_bulkButton->setStyleSheet(bulkButtonStyle(look));
    m_bulkButton->setEnabled(InboxScreenRules::bulkButtonEnabled(bulkMode, m_viewModel->hasActionableChats(), m_viewModel->selectedContactIDs().isEmpty()));
    m_exitBulk->setVisible(bulkMode);
    // The rows get the same mode and set as the button, so their check marks agree with it. The
    // model ignores a call that changes nothing.
    m_model->setBulkSelection(bulkMode, m_viewModel->selectedContactIDs());
}

void ConversationListColumn::showSelection()
{
    const std::optional<QString> selected = m_viewModel->selectedChatID();
    // -1 stands for two cases, no conversation selected and a selected one that is not in the
    // list; both clear the highlight.
    const int row = selected ? m_model->rowOf(*selected) : -1;
    if (row < 0) {
        m_list->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row);
    // Both halves are needed: clearSelection leaves the current index where it was, so a row can
    // be current without being selected, and comparing the index alone would then leave it without
    // its highlight.
    if (m_list->currentIndex() != index || !m_list->selectionModel()->isSelected(index))
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}
