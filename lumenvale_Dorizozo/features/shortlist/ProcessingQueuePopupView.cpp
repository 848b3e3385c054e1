/*
 * Builds the popup's card once, then keeps it in step with the queue manager: refresh() reads the
 * queue's whole state and rewrites labels, list, page and buttons from it. The constructor, two
 * signals and the bin click all lead to that method. The list runs on a small private model that
 * holds the entries beside their failures; the row delegate reads from it and reports clicks back.
 * The manager is held by a guarded pointer, tested before use because it may be gone first. The
 * buttons call the manager or post a notification, and close the popup.
 */
#include "features/shortlist/ProcessingQueuePopupView.h"

#include "features/shortlist/ProcessingQueueRowView.h"
#include "models/Palette.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchFailures.h"
#include "services/research/ResearchQueueStore.h"
#include "ui/ButtonText.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"
#include "ui/WebLinks.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The queued entries the popup lists, replaced whole on each refresh.
class QueuePopupEntries : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The entries, with why the research of each failed (none where it did not).
    void setEntries(QList<InvestorData> entries, QList<std::optional<QString>> failures)
    {
        // Both lists are swapped between the begin and end of the reset, so a view never reads new
        // entries beside old failures. They must have the same length and order, because a row
        // number indexes both.
        beginResetModel();
        m_entries = std::move(entries);
        m_failures = std::move(failures);
        endResetModel();
    }
    // A row outside the list gives a default-made entry instead of an assertion, unlike at() in
    // data().
    InvestorData entryAt(int row) const { return m_entries.value(row); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // A valid parent is an entry, and entries have no children in this flat list.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(m_entries.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // A row without a stored failure reads as an empty optional, which means the research of
        // it did not fail.
        const std::optional<QString> failure = m_failures.value(index.row());
        if (role == Qt::DisplayRole)
            return m_entries.at(index.row()).linkedinLink;
        // The row delegate asks for this role while painting, to put the failure in place of the
        // entry's own status.
        if (role == ProcessingQueueRowView::FailedRole)
            return failure.has_value();
        // Only a failed row has a tooltip; the others fall through to the empty value, and Qt then
        // shows none.
        if (role == Qt::ToolTipRole && failure)
            return ResearchFailures::rowOpening + QStringLiteral(": ") + *failure;
        return {};
    }

private:
    QList<InvestorData> m_entries;
    QList<std::optional<QString>> m_failures;
};

QFrame *queuePopupDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::paleGray().name()));
    return divider;
}

// Starts from the shared secondary style and overrides only what the footer needs, so settings not
// named here follow that style. The parent owns the button.
PillButton *queuePopupButton(const QString &text, const QString &symbol, const QColor &fill, const QColor &textColor, QWidget *parent)
{
    PillButton::Style style = PillButton::secondary();
    style.fill = fill;
    style.text = textColor;
    style.cornerRadius = 8;
    style.fontPixelSize = 14;
    style.weight = QFont::Medium;
    style.height = 34;
    auto *button = new PillButton(text, style, parent);
    button->setIconName(symbol);
    return button;
}

// The application object lives in the main thread, so comparing its thread with the current one
// tells where a handler runs. Used for the console lines only.
QString threadDescription()
{
    return QThread::currentThread() == qApp->thread() ? QStringLiteral("<main thread>") : QStringLiteral("<background thread>");
}

} // namespace

// The order matters: header(), body() and footer() create the widgets that refresh() writes to
// without null checks, so the first refresh and the connections come after them. The parts are
// made without a parent and get one when the column takes them in.
ProcessingQueuePopupView::ProcessingQueuePopupView(QWidget *host, ProcessingQueueManager &queue)
    : OverlayHost(host, Palette::scrim())
    , m_queue(&queue)
{
    setObjectName(QStringLiteral("processingQueuePopup"));
    auto *card = new CardFrame(nullptr, Palette::lightGray(), Palette::silverGray(), 16);
    card->setFixedSize(800, 600);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    m_importSummary = TextStyle::label(QString(), 13, QFont::Normal, Palette::inkBlack(), card);
    m_importSummary->setObjectName(QStringLiteral("queueImportSummary"));
    m_importSummary->setWordWrap(true);
    m_importSummary->setContentsMargins(24, 0, 24, 12);
    // Hidden until there is a text, because even an empty label would take up its line and its 12
    // pixel bottom margin.
    m_importSummary->setVisible(false);
    column->addWidget(m_importSummary);
    column->addWidget(queuePopupDivider(card));
    // The stretch of 1 gives the body whatever height of the fixed 600 the other parts leave.
    column->addWidget(body(), 1);
    column->addWidget(footer());
    setCard(card);
    // Queue state and research failures are announced by different objects, and a row shows both,
    // so either signal triggers the full refresh. With this popup as the receiver, Qt drops the
    // connections when it is destroyed.
    connect(&queue, &ProcessingQueueManager::stateChanged, this, &ProcessingQueuePopupView::refresh);
    connect(&ResearchFailures::shared(), &ResearchFailures::changed, this, &ProcessingQueuePopupView::refresh);
    refresh();
}

// The status line and the progress figure start empty and get their text from refresh(). The close
// button only dismisses the popup; the queue and a running batch are left as they are.
QWidget *ProcessingQueuePopupView::header()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 20, 24, 16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(TextStyle::label(QStringLiteral("Processing Queue"), 20, QFont::DemiBold, Palette::inkBlack(), header));
    m_status = TextStyle::label(QString(), 13, QFont::Normal, Palette::steelGray(), header);
    m_status->setObjectName(QStringLiteral("queueStatusLine"));
    titles->addWidget(m_status);
    row->addLayout(titles);
    row->addStretch(1);
    auto *progress = new QVBoxLayout;
    progress->setSpacing(2);
    progress->addWidget(TextStyle::label(QStringLiteral("Progress"), 11, QFont::Normal, Palette::steelGray(), header), 0, Qt::AlignRight);
    m_progress = TextStyle::label(QString(), 16, QFont::DemiBold, Palette::inkBlack(), header);
    m_progress->setObjectName(QStringLiteral("queueProgress"));
    progress->addWidget(m_progress, 0, Qt::AlignRight);
    row->addLayout(progress);
    row->addSpacing(16);
    auto *close = new QPushButton(header);
    close->setObjectName(QStringLiteral("queuePopupClose"));
    close->setFlat(true);
    close->setIcon(Icons::named(QStringLiteral("xmark.circle.fill"), Palette::steelGray()));
    close->setIconSize(QSize(20, 20));
    connect(close, &QPushButton::clicked, this, [this] { setPresented(false); });
    row->addWidget(close);
    return header;
}

// Makes two pages whose order counts: refresh() picks them by number, 0 for the list and 1 for the
// empty state.
QWidget *ProcessingQueuePopupView::body()
{
    m_body = new QStackedWidget;
    auto *listPage = new QWidget;
    auto *stack = new QVBoxLayout(listPage);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *heading = new QWidget(listPage);
    // A plain child widget does not paint its palette's window colour unless this is set.
    heading->setAutoFillBackground(true);
    QPalette fill = heading->palette();
    fill.setColor(QPalette::Window, Palette::paleGray());
    heading->setPalette(fill);
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(12, 8, 12, 8);
    headingRow->setSpacing(12);
    // This gap stands above the 40 pixel bin area of the rows. It and the widths 150 and 120 below
    // repeat numbers the row delegate paints with, so change them together or the headings drift
    // off their columns.
    headingRow->addSpacing(40);
    const auto headingCell = [heading](const QString &text, int width, Qt::Alignment alignment) {
        auto *label = TextStyle::label(text.toUpper(), 11, QFont::Normal, Palette::steelGray(), heading);
        label->setAlignment(alignment | Qt::AlignVCenter);
        // A width of 0 leaves the cell free, so the link heading can take the stretch.
        if (width > 0)
            label->setFixedWidth(width);
        return label;
    };
    headingRow->addWidget(headingCell(QStringLiteral("LinkedIn Profile"), 0, Qt::AlignLeft), 1);
    headingRow->addWidget(headingCell(QStringLiteral("Status"), 150, Qt::AlignLeft));
    headingRow->addWidget(headingCell(QStringLiteral("Position in Queue"), 120, Qt::AlignHCenter));
    stack->addWidget(heading);

    m_list = new QListView(listPage);
    m_list->setObjectName(QStringLiteral("queuedInvestorList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Holds because the delegate gives every row the same height; the view can then measure one
    // row instead of all, which counts in a long queue.
    m_list->setUniformItemSizes(true);
    // Clicks are handled by the delegate, so a selected row would mean nothing here.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMaximumHeight(400);
    // Setting a model or a delegate on a view does not hand over ownership, so both are made
    // children of the list. They also go together with it, which keeps the raw model pointer in
    // the delegate's callback valid.
    auto *entries = new QueuePopupEntries(m_list);
    m_list->setModel(entries);
    auto *rows = new ProcessingQueueRowView([entries](int row) { return entries->entryAt(row); }, m_list);
    m_list->setItemDelegate(rows);
    // The entry is named by its link, not its row, since rows shift when the queue changes. The
    // refresh after the removal updates the list without relying on a signal from the manager.
    connect(rows, &ProcessingQueueRowView::removeRequested, this, [this](const QString &link) {
        if (m_queue)
            m_queue->removeFromQueue(link);
        refresh();
    });
    connect(rows, &ProcessingQueueRowView::linkOpened, this, [](const QString &link) {
        // Text that gives no web link is ignored, so a click on such a row does nothing.
        if (const std::optional<QUrl> url = WebLinks::linkFor(link))
            WebLinks::open(*url);
    });
    stack->addWidget(m_list);
    stack->addStretch(1);
    m_body->addWidget(listPage);

    auto *emptyPage = new QWidget;
    emptyPage->setObjectName(QStringLiteral("queueEmptyState"));
    auto *empty = new QVBoxLayout(emptyPage);
    empty->setContentsMargins(40, 40, 40, 40);
    empty->setSpacing(16);
    empty->addStretch(1);
    auto *check = new QLabel(emptyPage);
    check->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), QSize(48, 48), Palette::systemGreen()));
    empty->addWidget(check, 0, Qt::AlignHCenter);
    empty->addWidget(TextStyle::label(QStringLiteral("All investors processed!"), 17, QFont::DemiBold, Palette::inkBlack(), emptyPage), 0, Qt::AlignHCenter);
    auto *note = TextStyle::label(QStringLiteral("The queue is empty. All investors have been processed successfully."), 13, QFont::Normal,
                                  Palette::steelGray(), emptyPage);
    note->setAlignment(Qt::AlignCenter);
    empty->addWidget(note);
    empty->addStretch(1);
    m_body->addWidget(emptyPage);
    return m_body;
}

QWidget *ProcessingQueuePopupView::footer()
{
    m_footer = new QWidget;
    auto *column = new QVBoxLayout(m_footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(queuePopupDivider(m_footer));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 16, 24, 16);
    // A single ampersand in a Qt button text marks a shortcut letter, hence the detour through
    // ButtonText::literal for a label that contains one.
    auto *clear = queuePopupButton(ButtonText::literal(QStringLiteral("Clear Queue & Stop")), QStringLiteral("trash.fill"), Palette::withOpacity(Palette::systemRed(), 0.1),
                                   Palette::systemRed(), m_footer);
    clear->setObjectName(QStringLiteral("clearQueueButton"));
    m_clear = clear;
    connect(clear, &QPushButton::clicked, this, &ProcessingQueuePopupView::clearQueueAndStop);
    row->addWidget(clear);
    row->addStretch(1);
    auto *upload = queuePopupButton(QStringLiteral("Upload Your Own Investor List"), QStringLiteral("square.and.arrow.up"), Palette::paleGray(),
                                    Palette::inkBlack(), m_footer);
    upload->setObjectName(QStringLiteral("uploadListButton"));
    connect(upload, &QPushButton::clicked, this, [this] {
        NotificationCenter::shared().post(showFileImporter);
        setPresented(false);
    });
    row->addWidget(upload);
    row->addSpacing(8);
    // Start and Force Stop share this place in the row; refresh() shows the first only when
    // nothing runs and the second only while a batch runs.
    m_start = queuePopupButton(QStringLiteral("Start Research"), QStringLiteral("play.fill"), Palette::withOpacity(Palette::accentOrange(), 0.9),
                               Palette::inkBlack(), m_footer);
    m_start->setObjectName(QStringLiteral("startResearchButton"));
    // Closes first and posts second, so a listener that acts within the post finds the popup
    // already dismissed.
    connect(m_start, &QPushButton::clicked, this, [this] {
        setPresented(false);
        NotificationCenter::shared().post(showBrowserWarningForProcessing);
    });
    row->addWidget(m_start);
    m_forceStop = queuePopupButton(QStringLiteral("Force Stop"), QStringLiteral("stop.fill"), Palette::withOpacity(Palette::systemRed(), 0.8),
                                   Palette::inkBlack(), m_footer);
    m_forceStop->setObjectName(QStringLiteral("forceStopButton"));
    connect(m_forceStop, &QPushButton::clicked, this, &ProcessingQueuePopupView::forceStop);
    row->addWidget(m_forceStop);
    column->addLayout(row);
    return m_footer;
}

// Rewrites everything from the manager's present state, so it can be called at any time and any
// number of times. The status cases are tried in order: loading, running, a problem of the last
// batch, entries waiting, completed. With 2 of 5 processed the progress reads "2/5"; during
// loading without a run it is an ellipsis. If the manager is gone, the popup keeps what it last
// showed.
void ProcessingQueuePopupView::refresh()
{
    if (!m_queue)
        return;
    const bool processing = m_queue->isProcessing();
    const bool loading = m_queue->isQueueLoading();
    // One copy serves the list, the failures and the visibility tests below, so they cannot
    // disagree within a refresh.
    const QList<InvestorData> queued = m_queue->queuedInvestors();
    QList<std::optional<QString>> failures;
    failures.reserve(queued.size());
    for (const InvestorData &entry : queued)
        failures.append(m_queue->researchFailureOf(entry.linkedinLink));
    // The cast relies on body() having set exactly this model. The class has no Q_OBJECT macro, so
    // qobject_cast is not available for it.
    auto *entries = static_cast<QueuePopupEntries *>(m_list->model());
    entries->setEntries(queued, failures);
    if (loading && !processing) {
        // Nothing is said about a queue still being read: it is neither empty nor done.
        m_status->setText(ResearchQueueStore::loadingSentence);
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::steelGray().name()));
    } else if (processing) {
        m_status->setText(QStringLiteral("Research agents are running..."));
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::steelGray().name()));
    } else if (!m_queue->batchProblem().isEmpty()) {
        // How the last batch ended, until the next start; a run still stopping is no problem.
        const bool stopping = m_queue->batchProblem() == ProcessingQueueManager::stoppingWords;
        m_status->setText(m_queue->batchProblem());
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg((stopping ? Palette::steelGray() : Palette::systemRed()).name()));
    } else if (!queued.isEmpty()) {
        m_status->setText(QStringLiteral("Queue ready to start"));
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::accentOrange().name()));
    } else {
        m_status->setText(QStringLiteral("Queue completed"));
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::systemGreen().name()));
    }
    // The counts of a queue still being read are not known yet.
    m_progress->setText(loading && !processing ? QStringLiteral("…") : QStringLiteral("%1/%2").arg(m_queue->processedCount()).arg(m_queue->totalCount()));
    // An empty list that is still loading stays on the list page, so "All investors processed!"
    // does not appear before the queue has been read.
    m_body->setCurrentIndex(queued.isEmpty() && !loading ? 1 : 0);
    m_footer->setVisible(loading || !queued.isEmpty());
    // Clearing waits until loading is over, while the button itself stays in view.
    m_clear->setEnabled(!loading);
    m_start->setVisible(!processing && !loading && !queued.isEmpty());
    m_forceStop->setVisible(processing);
}

// The label is shown or hidden with its text, so an empty summary also gives back its space.
// refresh() does not touch it, and the line outlasts changes of the queue.
void ProcessingQueuePopupView::setImportSummary(const QString &summary)
{
    m_importSummary->setText(summary);
    m_importSummary->setVisible(!summary.isEmpty());
}

// The run is stopped before the entries are dropped, so the queue is not emptied under a batch
// that has not yet been told to stop.
void ProcessingQueuePopupView::clearQueueAndStop()
{
    printConsoleLine(QStringLiteral("🛑 POPUP BUTTON: Clear Queue clicked - Thread: ") + threadDescription());
    printConsoleLine(QStringLiteral("🛑 User clicked Clear Queue - immediately terminating all processes"));
    printConsoleLine(QStringLiteral("🛑 POPUP BUTTON: About to call processingQueue.stopProcessing()"));
    if (m_queue)
        m_queue->stopProcessing();
    printConsoleLine(QStringLiteral("🛑 POPUP BUTTON: Returned from processingQueue.stopProcessing()"));
    // Tested again because the guarded pointer turns null if the manager is destroyed during the
    // stop.
    if (m_queue)
        m_queue->clearQueue();
    setPresented(false);
}

// Stops the run but, unlike clearQueueAndStop(), does not ask the manager to clear the queue.
void ProcessingQueuePopupView::forceStop()
{
    printConsoleLine(QStringLiteral("🛑 POPUP BUTTON: Stop Processing clicked - Thread: ") + threadDescription());
    printConsoleLine(QStringLiteral("🛑 User clicked Stop Processing - immediately terminating all processes"));
    printConsoleLine(QStringLiteral("🛑 POPUP BUTTON: About to call processingQueue.stopProcessing()"));
    if (m_queue)
        m_queue->stopProcessing();
    printConsoleLine(QStringLiteral("🛑 POPUP BUTTON: Returned from processingQueue.stopProcessing()"));
    setPresented(false);
}
