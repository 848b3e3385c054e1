/*
 * Filters the shared log store off the GUI thread and shows the result as cards or as one editable
 * text block. Showing the view, a changed picker, the refresh button and the store's logsChanged
 * signal all lead to loadLogs, which copies the entries and starts the runLoad coroutine. Only the
 * newest load may write m_filteredLogs; it then fills the card model and, in raw mode, the text.
 * refreshContent derives the visible page and the buttons' state from the members, so it has to
 * follow a change to them.
 */
#include "ui/LogsView.h"

#include "models/Palette.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/LogCardList.h"
#include "ui/PillButton.h"
#include "ui/ToggleSwitch.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QLabel *smallLabel(const QString &text, int pixelSize, const QColor &color, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The values are the page indexes in m_content, so the constructor has to insert the pages in this
// order.
enum ContentPage { LoadingPage, EmptyPage, RawPage, ListPage };

// Runs on a pool thread. Its input, the current time included, comes in as arguments, so it
// touches no member or widget.
QList<LogsViewModel::LogEntry> filterEntries(const QList<LogsViewModel::LogEntry> &entries, int minutes, const std::optional<QString> &level,
                                             const QDateTime &now)
{
    return LogsViewModel::filtered(entries, minutes, level, now);
}

} // namespace

const QList<int> &LogsView::timeRangeOptions()
{
    static const QList<int> options{5, 15, 30, 60, 120, 240};
    return options;
}

const QStringList &LogsView::logLevels()
{
    // The first entry is not a level: the picker's handler turns index 0 into no filter. The
    // others are passed on as written, in lower case.
    static const QStringList levels{QStringLiteral("All"), QStringLiteral("error"), QStringLiteral("warning"), QStringLiteral("info"),
                                    QStringLiteral("debug")};
    return levels;
}

LogsView::LogsView(QWidget *parent)
    : QWidget(parent)
    , m_logManager(LogsViewModel::shared())
{
    setObjectName(QStringLiteral("logsView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new CardFrame(this, Palette::lightGray(), Palette::withOpacity(Palette::coolGray(), 0.3), 12);
    outer->addWidget(frame);
    auto *stack = new QVBoxLayout(frame);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);
    stack->addWidget(buildHeader());

    m_content = new QStackedWidget;
    m_content->setObjectName(QStringLiteral("logsContent"));
    auto *loading = new QWidget;
    auto *loadingLayout = new QHBoxLayout(loading);
    auto *spinner = new Spinner(loading, 20);
    spinner->setObjectName(QStringLiteral("logsLoadingIndicator"));
    loadingLayout->addStretch();
    loadingLayout->addWidget(spinner);
    loadingLayout->addStretch();
    m_content->insertWidget(LoadingPage, loading);

    m_emptyLabel = smallLabel(QStringLiteral("No logs found for the selected time range"), 14, Palette::steelGray());
    m_emptyLabel->setObjectName(QStringLiteral("logsEmptyLabel"));
    m_emptyLabel->setContentsMargins(16, 16, 16, 16);
    m_emptyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->insertWidget(EmptyPage, m_emptyLabel);

    auto *raw = new QWidget;
    auto *rawLayout = new QVBoxLayout(raw);
    rawLayout->setContentsMargins(0, 0, 0, 0);
    rawLayout->setSpacing(8);
    rawLayout->addWidget(smallLabel(QStringLiteral("Copy and paste the logs below:"), 12, Palette::steelGray()));
    m_rawText = new QPlainTextEdit;
    m_rawText->setObjectName(QStringLiteral("logsRawText"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_rawText->setFont(mono);
    m_rawText->setFixedHeight(300);
    m_rawText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFFFFF; color: #111827; border: 1px solid rgba(209,213,219,0.2);"
                                            " border-radius: 8px; padding: 6px; }"));
    // The box is editable, and edits flow back into m_formattedLogsText, so Copy All copies the
    // text as the user left it. The handler needs m_copyAllButton, which buildFooter creates
    // later, so no text may be set before then.
    connect(m_rawText, &QPlainTextEdit::textChanged, this, [this] {
        m_formattedLogsText = m_rawText->toPlainText();
        m_copyAllButton->setEnabled(!m_formattedLogsText.isEmpty());
    });
    rawLayout->addWidget(m_rawText);
    m_content->insertWidget(RawPage, raw);

    m_model = new LogCardModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("logsList"));
    m_list->setModel(m_model);
    // A view doesn't take ownership of its delegate; the parent given here makes the list delete
    // it.
    m_list->setItemDelegate(new LogCardDelegate(m_list));
    m_list->setFixedHeight(300);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards differ in height with one to three message lines, so the view must measure each row.
    m_list->setUniformItemSizes(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_content->insertWidget(ListPage, m_list);
    stack->addWidget(m_content);
    stack->addWidget(buildFooter());

    connect(&m_logManager, &LogsViewModel::logsChanged, this, &LogsView::loadLogs);
    // Comes last because it needs the page stack and both footer buttons. Nothing is loaded yet,
    // so the view starts on the empty page.
    refreshContent();
}

QWidget *LogsView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(smallLabel(QStringLiteral("Recent Logs"), 16, Palette::inkBlack(), QFont::DemiBold));
    row->addStretch();
    row->addWidget(smallLabel(QStringLiteral("Time range:"), 12, Palette::steelGray()));

    m_timeRangePicker = new QComboBox;
    m_timeRangePicker->setObjectName(QStringLiteral("timeRangePicker"));
    // The minutes travel as item data, so the handler below needn't parse the label.
    for (int minutes : timeRangeOptions())
        m_timeRangePicker->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
    // Selected before the signal is connected, so building the header doesn't start a load. The
    // default of 30 is at index 2.
    m_timeRangePicker->setCurrentIndex(int(timeRangeOptions().indexOf(m_timeRange)));
    m_timeRangePicker->setFixedWidth(100);
    connect(m_timeRangePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_timeRange = m_timeRangePicker->itemData(index).toInt();
        loadLogs();
    });
    row->addWidget(m_timeRangePicker);

    m_levelPicker = new QComboBox;
    m_levelPicker->setObjectName(QStringLiteral("levelPicker"));
    m_levelPicker->addItems(logLevels());
    m_levelPicker->setFixedWidth(100);
    // activated fires only for a user's choice, also when the same item is chosen again; setting
    // the index from code starts no load.
    connect(m_levelPicker, &QComboBox::activated, this, [this](int index) {
        const QString choice = logLevels().value(index);
        m_selectedLogLevel = index == 0 ? std::nullopt : std::optional<QString>(choice);
        loadLogs();
    });
    row->addWidget(m_levelPicker);

    auto *rawRow = new QHBoxLayout;
    rawRow->setContentsMargins(8, 0, 8, 0);
    rawRow->setSpacing(6);
    rawRow->addWidget(smallLabel(QStringLiteral("Raw Text"), 12, Palette::steelGray()));
    m_rawSwitch = new ToggleSwitch(nullptr, Palette::accentOrange());
    m_rawSwitch->setObjectName(QStringLiteral("rawTextSwitch"));
    connect(m_rawSwitch, &ToggleSwitch::toggled, this, &LogsView::setShowRawLogs);
    rawRow->addWidget(m_rawSwitch);
    row->addLayout(rawRow);

    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setIcon(Icons::named(QStringLiteral("arrow.clockwise"), Palette::accentOrange()));
    refresh->setIconSize({14, 14});
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        // Asks for more lines without waiting for them. The load that follows shows what the store
        // holds now, and a later logsChanged starts another.
        NotificationCenter::shared().post(LogsViewModel::RequestPythonBridgeLogs);
        loadLogs();
    });
    row->addWidget(refresh);
    return header;
}

QWidget *LogsView::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    PillButton::Style style{Palette::accentOrange(), Palette::pureWhite(), 6, 12, QFont::Medium, 26};
    m_copyAllButton = new PillButton(QStringLiteral("Copy All"), style);
    m_copyAllButton->setObjectName(QStringLiteral("copyAllButton"));
    m_copyAllButton->setIconName(QStringLiteral("doc.on.clipboard"));
    connect(m_copyAllButton, &QPushButton::clicked, this, &LogsView::copyAll);
    m_copyForAIButton = new PillButton(QStringLiteral("Copy for AI"), style);
    m_copyForAIButton->setObjectName(QStringLiteral("copyForAIButton"));
    m_copyForAIButton->setIconName(QStringLiteral("doc.on.doc"));
    connect(m_copyForAIButton, &QPushButton::clicked, this, [this] {
        // setShowRawLogs only turns the page, so the text is produced by the explicit call after
        // it. The clipboard is written by copyAll alone.
        m_rawSwitch->setChecked(true);
        formatLogsForAI();
    });
    row->addWidget(m_copyAllButton);
    row->addWidget(m_copyForAIButton);
    row->addStretch();
    return footer;
}

// Runs each time the view is shown, not just the first, so coming back to it asks for fresh lines,
// logs an entry and reloads.
void LogsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    NotificationCenter::shared().post(LogsViewModel::RequestPythonBridgeLogs);
    m_logManager.addLog(QStringLiteral("info"), QStringLiteral("LogsView"), QStringLiteral("LogsView appeared"),
                        LogsViewModel::bundleIdentifier());
    loadLogs();
}

void LogsView::loadLogs()
{
    m_isLoading = true;
    refreshContent();
    // The counter goes up before the call, so this load carries the newest number. If loads 4 and
    // 5 overlap, 4 no longer matches when it returns and is dropped, and the spinner stays until 5
    // is done.
    runLoad(++m_loadGeneration, m_logManager.logs(), m_timeRange, m_selectedLogLevel);
}

QCoro::Task<> LogsView::runLoad(int generation, QList<LogsViewModel::LogEntry> snapshot, int minutes, std::optional<QString> level)
{
    // The view can be destroyed while the filter runs. The pointer then turns null, and it has to
    // be tested before m_loadGeneration or another member is read.
    QPointer<LogsView> self = this;
    const QDateTime now = Clock::now();
    // The coroutine gives control back to the event loop here and resumes on the GUI thread, where
    // widgets may be touched. Its parameters are values because they outlive the caller's
    // statement.
    const QList<LogsViewModel::LogEntry> result = co_await QtConcurrent::run(filterEntries, snapshot, minutes, level, now);
    // A newer load replaced this one: its result is stale.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_filteredLogs = result;
    // Cleared before formatLogsForAI, whose call to refreshContent would otherwise keep the
    // loading page.
    m_isLoading = false;
    // Only the cards are capped: of 250 matches the list gets the first 100, while the raw text
    // holds all 250.
    m_model->setEntries(result.mid(0, maxCards));
    // With the raw page on, a finished load writes the text anew, replacing edits made in the box.
    if (m_showRawLogs)
        formatLogsForAI();
    refreshContent();
    Q_EMIT logsLoaded();
}

QString LogsView::formatLogs(const QList<LogsViewModel::LogEntry> &entries)
{
    QString text = QStringLiteral("```log\n");
    for (const LogsViewModel::LogEntry &entry : entries) {
        // The four values go in with a single arg call, so a "%1" inside a message stays as it is
        // instead of being taken for a placeholder. An empty list gives just the two fence lines.
        text += QStringLiteral("%1 [%2] %3: %4\n")
                    .arg(entry.timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.level, entry.category,
                         entry.message);
    }
    text += QStringLiteral("```");
    return text;
}

void LogsView::formatLogsForAI()
{
    m_formattedLogsText = formatLogs(m_filteredLogs);
    // Keeps the textChanged handler from running for text set by code; refreshContent updates the
    // Copy All button instead.
    const QSignalBlocker blocker(m_rawText);
    m_rawText->setPlainText(m_formattedLogsText);
    refreshContent();
}

void LogsView::setShowRawLogs(bool on)
{
    m_showRawLogs = on;
    refreshContent();
}

void LogsView::copyAll()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_formattedLogsText);
}

void LogsView::refreshContent()
{
    // Loading wins over an empty result, and an empty result over the card or raw choice, so
    // turning raw on with no matches still shows the empty label.
    if (m_isLoading)
        m_content->setCurrentIndex(LoadingPage);
    else if (m_filteredLogs.isEmpty())
        m_content->setCurrentIndex(EmptyPage);
    else
        m_content->setCurrentIndex(m_showRawLogs ? RawPage : ListPage);
    // Exactly one of the two buttons is visible, whichever page is showing.
    m_copyAllButton->setVisible(m_showRawLogs);
    m_copyForAIButton->setVisible(!m_showRawLogs);
    // Depends on the prepared text, not on the current result, as the text can come from an
    // earlier load.
    m_copyAllButton->setEnabled(!m_formattedLogsText.isEmpty());
    m_copyForAIButton->setEnabled(!m_filteredLogs.isEmpty());
}
