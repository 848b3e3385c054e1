/*
 * Builds the investor table with its header, placeholder, empty state and footer, then keeps them
 * in step with the screen. Each screenChanged runs refresh, which picks the visible body and
 * footer page and restyles the header. Both scrolling bodies send their horizontal offset to the
 * header, and scrolling, resizing and new rows lead to a check that asks for the next page. The
 * processing animation is followed separately: clock ticks repaint just the card areas of the rows
 * in view. The constructor must finish building the widgets before the first refresh, which
 * touches nearly all of them.
 */
#include "features/search/InvestorTableSection.h"

#include "features/search/AngelInvestorRowDelegate.h"
#include "features/search/AngelInvestorSkeletonRowView.h"
#include "features/search/ColumnHeaderWithFilter.h"
#include "features/search/ColumnHeaderWithScoreFilter.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/InvestorTableModel.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/KeptClear.h"
#include "ui/LoadingIndicators.h"
#include "ui/SoftShadow.h"
#include "ui/SystemColors.h"
#include "ui/TableColumnMark.h"
#include "ui/TableHeaderLayout.h"
#include "ui/TextStyle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace InvestorTableParts {

// Filled through the palette, so the rule needs no style sheet and no paint code of its own.
QWidget *line(QWidget *parent, const QColor &color, int height = 1)
{
    auto *rule = new QWidget(parent);
    rule->setFixedHeight(height);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, color);
    rule->setPalette(palette);
    return rule;
}

// The holder comes to 17 pixels wide: 8 of margin on either side of a rule 1 pixel wide.
QWidget *verticalDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(8, 0, 8, 0);
    auto *rule = line(holder, SystemColors::gray(0.3), 20);
    rule->setFixedWidth(1);
    row->addWidget(rule);
    return holder;
}

QLabel *capsText(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = TextStyle::label(text.toUpper(), 12, QFont::Normal, color, parent);
    return label;
}

// A new style sheet re-polishes the widget and lays its window out again: set only a changed one.
void setChangedStyleSheet(QWidget *widget, const QString &styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}

// Reuses the opacity effect installed by an earlier call, so a repeated refresh only changes a
// number. The widget owns its effect, and installing a new one deletes whatever effect it had
// before.
void setDimmed(QWidget *widget, bool dimmed)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? 0.5 : 1.0);
}

// The header's shadow where it falls on the rows below: a strip under the header that paints
// it and lets clicks through. A sibling rather than a graphics effect, so the header's own
// dimmed cells keep their places.
class HeaderShadowStrip : public QWidget
{
public:
    // The strip stands in no layout, so it watches the header's move and resize events to place
    // itself.
    HeaderShadowStrip(QWidget *header, QWidget *parent)
        : QWidget(parent)
        , m_header(header)
        , m_shadow(Palette::withOpacity(Palette::coolGray(), 0.4), 3, QPointF(0, 2), 0)
    {
        setObjectName(QStringLiteral("columnHeaderShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        header->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is only observed, then passed on, so the header still handles it.
        if (watched == m_header && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            follow();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        // Coordinates start at the header's bottom edge, so a header 40 high spans -40 to 0 here.
        // Painting is clipped to the strip, which leaves just the part of the shadow below the
        // header.
        QPainter painter(this);
        // The header's rectangle lies just above this strip.
        m_shadow.paint(painter, QRectF(0, -m_header->height(), width(), m_header->height()));
    }

private:
    void follow()
    {
        // QRect::bottom() is y + height - 1, so one more gives the first pixel below: a header at
        // y 29 with height 40 has its bottom at 68 and the strip starts at 69. The reach is
        // rounded up with a pixel to spare, so the shadow's edge is not cut off.
        setGeometry(m_header->x(), m_header->geometry().bottom() + 1, m_header->width(), int(std::ceil(m_shadow.reach())) + 1);
        // Siblings overlap in stacking order, and the body under the header would otherwise be
        // able to cover the strip.
        raise();
    }

    QWidget *m_header;
    SoftShadow m_shadow;
};

} // namespace InvestorTableParts

InvestorTableSection::InvestorTableSection(ExploreInvestorsScreenViewModel *screen, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    using namespace InvestorTableParts;
    setObjectName(QStringLiteral("investorTableSection"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(white);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 0);
    column->setSpacing(0);
    column->addWidget(line(this, Palette::coolGray()));

    m_headerViewport = new QWidget(this);
    m_headerViewport->setObjectName(QStringLiteral("columnHeaderViewport"));
    // The row is placed in the viewport without a layout, because a layout would undo the sideways
    // moves of followHorizontalScroll. The viewport clips what sticks out on either side.
    m_headerRow = buildHeaderRow();
    m_headerRow->setParent(m_headerViewport);
    // The column titles are read while the tour's bubble floats over the screen; the section
    // makes room above them when the bubble cannot leave them clear.
    KeptClear::mark(m_headerRow, this);
    // With no layout between them, the viewport's height and the row's size both have to be set by
    // hand from the size hint.
    m_headerViewport->setFixedHeight(m_headerRow->sizeHint().height());
    m_headerRow->resize(m_headerRow->sizeHint());
    column->addWidget(m_headerViewport);

    m_body = new QStackedWidget(this);
    m_skeletons = qobject_cast<QScrollArea *>(buildSkeletonList());
    m_body->addWidget(m_skeletons);
    m_emptyState = buildEmptyState();
    m_body->addWidget(m_emptyState);
    // Sets m_table, the model and the delegate, so it has to run before the table joins the stack.
    buildTable();
    m_body->addWidget(m_table);
    column->addWidget(m_body, 1);
    m_headerShadow = new HeaderShadowStrip(m_headerViewport, this);

    m_loadingMore = new Spinner(this, 16);
    m_loadingMore->setObjectName(QStringLiteral("loadingMoreIndicator"));
    auto *spinnerRow = new QHBoxLayout;
    spinnerRow->setContentsMargins(0, 10, 0, 10);
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(m_loadingMore);
    spinnerRow->addStretch(1);
    column->addLayout(spinnerRow);
    column->addWidget(line(this, Palette::lightGray()));
    column->addWidget(buildFooter());

    connect(m_screen, &ExploreInvestorsScreenViewModel::screenChanged, this, &InvestorTableSection::refresh);
    connect(&GlobalProcessingAnimation::shared(), &GlobalProcessingAnimation::changed, this, &InvestorTableSection::followAnimation);
    // The signals report changes only, so the state at construction is read once by calling both
    // handlers directly.
    refresh();
    followAnimation();
}

InvestorTableSection::~InvestorTableSection()
{
    // Qt drops the tick connection along with the object, but the subscription is the clock's own
    // record and has to be given back here.
    AnimationClock::shared().unsubscribe(this);
}

// Returns the row without a parent; the constructor puts it into the viewport. The cells that
// refresh dims or recolours later are kept in members.
QWidget *InvestorTableSection::buildHeaderRow()
{
    using namespace InvestorTableParts;
    using namespace ColumnFilterActions;
    ExploreInvestorsViewModel *model = &m_screen->model();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("columnHeaderRow"));
    header->setAutoFillBackground(true);
    QPalette background = header->palette();
    background.setColor(QPalette::Window, Palette::withOpacity(Palette::pureWhite(), 0.98));
    header->setPalette(background);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 8);
    // Each header stands on its column's rectangle, the one the rows draw their cells in.
    const TableColumns &columns = InvestorRowGeometry::columns();
    TableHeaderLayout onColumns(row, columns, InvestorRowGeometry::tableName());

    m_bulkAddCell = new QWidget(header);
    m_bulkAddCell->setObjectName(QStringLiteral("bulkAddHeader"));
    auto *bulk = new QHBoxLayout(m_bulkAddCell);
    bulk->setContentsMargins(0, 0, 0, 0);
    bulk->setSpacing(4);
    bulk->addWidget(capsText(QStringLiteral("Add to Shortlist"), Palette::steelGray(), m_bulkAddCell));
    m_addBulkButton = new QPushButton(m_bulkAddCell);
    m_addBulkButton->setObjectName(QStringLiteral("addBulkButton"));
    m_addBulkButton->setFlat(true);
    m_addBulkButton->setCursor(Qt::PointingHandCursor);
    m_addBulkButton->setIcon(Icons::named(QStringLiteral("plus.circle"), Palette::steelGray()));
    m_addBulkButton->setIconSize(QSize(14, 14));
    m_addBulkButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; }"));
    // The screen is the connection's context, so the connection ends when the screen is destroyed
    // and the lambda cannot call a deleted one.
    connect(m_addBulkButton, &QPushButton::clicked, m_screen, [this] { m_screen->setShowAddBulkPopover(!m_screen->showAddBulkPopover()); });
    bulk->addWidget(m_addBulkButton);
    bulk->addStretch(1);
    onColumns.place(InvestorRowGeometry::ShortlistColumn, m_bulkAddCell);

    // The filter headers hold on to this callback. QPointer turns null once the screen is
    // destroyed, and a late call then does nothing.
    const auto reload = [screen = QPointer<ExploreInvestorsScreenViewModel>(m_screen)] {
        if (screen)
            screen->reload();
    };
    const auto width = [&](InvestorRowGeometry::Column column) { return columns.width(column); };
    onColumns.place(InvestorRowGeometry::NameColumn, new ColumnHeaderWithFilter(nameColumn, width(InvestorRowGeometry::NameColumn), Qt::AlignLeading,
                                                                      FilterType::InvestorType, model, reload, header));
    onColumns.place(InvestorRowGeometry::RoleColumn, new ColumnHeaderWithFilter(roleColumn, width(InvestorRowGeometry::RoleColumn), Qt::AlignLeading,
                                                                      FilterType::Standard, model, reload, header));
    onColumns.place(InvestorRowGeometry::LocationColumn, new ColumnHeaderWithFilter(locationColumn, width(InvestorRowGeometry::LocationColumn),
                                                                          Qt::AlignLeading, FilterType::Hierarchical, model, reload, header));
    // Categories have a callback of their own: a change goes through applyCategoriesFilter, where
    // the other filter columns here call reload.
    onColumns.place(InvestorRowGeometry::CategoriesColumn,
          new ColumnHeaderWithFilter(categoriesColumn, width(InvestorRowGeometry::CategoriesColumn), Qt::AlignLeading, FilterType::Hierarchical, model,
                                     [screen = QPointer<ExploreInvestorsScreenViewModel>(m_screen)] {
                                         if (screen)
                                             screen->applyCategoriesFilter();
                                     },
                                     header));
    onColumns.place(InvestorRowGeometry::FitColumn,
          new ColumnHeaderWithScoreFilter(model, QStringLiteral("Investor Fit"), width(InvestorRowGeometry::FitColumn), Qt::AlignCenter, header));
    m_reasoningHeader = capsText(QStringLiteral("Reasoning"), SystemColors::gray(), header);
    m_reasoningHeader->setObjectName(QStringLiteral("reasoningHeader"));
    m_reasoningHeader->setAlignment(Qt::AlignCenter);
    onColumns.place(InvestorRowGeometry::ReasoningColumn, m_reasoningHeader);
    onColumns.finish();
    return header;
}

QWidget *InvestorTableSection::buildSkeletonList()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("skeletonList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *rows = new QWidget(scroll);
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Ten rows whatever the window height. The stretch after them takes the spare room, so the
    // rows stay at the top instead of spreading out.
    for (int row = 0; row < 10; ++row)
        column->addWidget(new AngelInvestorSkeletonRowView(rows));
    column->addStretch(1);
    scroll->setWidget(rows);
    // The placeholder scrolls sideways with its own bar, and the header has to follow that one too
    // while loading.
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &InvestorTableSection::followHorizontalScroll);
    return scroll;
}

QWidget *InvestorTableSection::buildEmptyState()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(24);
    auto *title = TextStyle::label(QStringLiteral("No investors found"), 22, QFont::DemiBold, Palette::inkBlack(), empty);
    auto *hint = TextStyle::label(QStringLiteral("Try adjusting your search criteria"), 14, QFont::Normal, Palette::steelGray(), empty);
    title->setAlignment(Qt::AlignCenter);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

// The delegate has to exist before the row heights are set, since the default height comes from
// it.
void InvestorTableSection::buildTable()
{
    // Neither setModel nor setItemDelegate takes ownership, so the model and the delegate are
    // parented to the section.
    m_tableModel = new InvestorTableModel(m_screen, this);
    m_delegate = new AngelInvestorRowDelegate(m_screen, font(), this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("investorTable"));
    m_table->setModel(m_tableModel);
    m_table->setItemDelegate(m_delegate);
    TableColumnMark::markRows(m_table, InvestorRowGeometry::tableName(),
                              [](const QRect &itemRect) { return InvestorRowGeometry::columns().cellRects(itemRect); });
    m_delegate->followFramesOf(m_table->viewport());
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // Without tracking, mouse moves arrive only while a button is held, and hovering a row would
    // go unnoticed.
    m_table->setMouseTracking(true);
    m_table->viewport()->setAttribute(Qt::WA_Hover);
    // On a resize Qt then repaints just the newly exposed area, since the rows stay anchored at
    // the top left.
    m_table->viewport()->setAttribute(Qt::WA_StaticContents);
    // Per-pixel mode also makes the scroll bar's value a pixel offset, which
    // followHorizontalScroll relies on. Per item it would count columns instead.
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setDefaultSectionSize(InvestorRowGeometry::columns().rowWidth());
    // Row heights change through code alone: the default below for collapsed rows, and resizeRowOf
    // for single ones.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lifts the style's own lower limit, so the delegate's height is taken as it is.
    m_table->verticalHeader()->setMinimumSectionSize(1);
    // Sections are whole pixels, so a fractional height is rounded up to keep the row's last line
    // from being cut: 71.25 becomes 72.
    m_table->verticalHeader()->setDefaultSectionSize(int(std::ceil(m_delegate->collapsedRowHeight())));

    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, &InvestorTableSection::followHorizontalScroll);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &InvestorTableSection::checkLastRowVisible);
    // Queued, so the check runs after the table has taken in the new rows. If they still leave the
    // last row in view, it asks for another page without any scrolling.
    connect(m_tableModel, &QAbstractItemModel::rowsInserted, this, &InvestorTableSection::checkLastRowVisible, Qt::QueuedConnection);
    connect(m_tableModel, &QAbstractItemModel::modelReset, this, &InvestorTableSection::restoreExpandedRows);
    // Changed data makes the kept drawings of those rows stale. The delegate is also the context,
    // so the captured pointer cannot outlive the connection.
    connect(m_tableModel, &QAbstractItemModel::dataChanged, m_delegate,
            [delegate = m_delegate](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                delegate->forgetRows(topLeft.row(), bottomRight.row());
            });
    connect(m_tableModel, &QAbstractItemModel::modelReset, m_delegate, &AngelInvestorRowDelegate::forgetAllRows);
    connect(m_screen, &ExploreInvestorsScreenViewModel::rowHeightChanged, this, &InvestorTableSection::resizeRowOf);
}

// The order of the pages matters: refresh selects them by index, 0 for the live count and 1 for
// the loading text.
QWidget *InvestorTableSection::buildFooter()
{
    using namespace InvestorTableParts;
    m_footer = new QStackedWidget(this);
    m_footer->setObjectName(QStringLiteral("tableFooter"));

    auto *live = new QWidget(m_footer);
    auto *liveRow = new QHBoxLayout(live);
    liveRow->setContentsMargins(0, 4, 16, 8);
    liveRow->addStretch(1);
    m_footerText = TextStyle::label(QString(), 12, QFont::Normal, Palette::steelGray(), live);
    m_footerText->setObjectName(QStringLiteral("investorCountFooter"));
    liveRow->addWidget(m_footerText);
    liveRow->addWidget(verticalDivider(live));
    m_footer->addWidget(live);

    auto *waiting = new QWidget(m_footer);
    auto *waitingRow = new QHBoxLayout(waiting);
    waitingRow->setContentsMargins(0, 4, 16, 8);
    waitingRow->addStretch(1);
    m_loadingFooterText = TextStyle::label(QString(), 12, QFont::Normal, Palette::steelGray(), waiting);
    m_loadingFooterText->setObjectName(QStringLiteral("loadingFooterText"));
    waitingRow->addWidget(m_loadingFooterText);
    // Only the loading text: the list loads more rows as it scrolls, it has no pages to count.
    waitingRow->addWidget(verticalDivider(waiting));
    // The whole loading page is dimmed once and stays so; refresh changes its text and colour
    // only.
    setDimmed(waiting, true);
    m_footer->addWidget(waiting);
    return m_footer;
}

// Reads everything afresh from the screen, so it can run at any time and any number of times. The
// one thing it remembers between runs is whether the table was showing.
void InvestorTableSection::refresh()
{
    using namespace InvestorTableParts;
    const ExploreInvestorsViewModel &model = m_screen->model();
    const bool waiting = m_screen->tableForm() == ExploreInvestorsScreenViewModel::TableForm::Loading;
    const bool showsTable = !waiting && !m_screen->showsEmptyState();
    // Loading is tested first, so the empty state cannot show while a list is still awaited. The
    // casts give the branches one common pointer type.
    QWidget *body = waiting ? static_cast<QWidget *>(m_skeletons) : showsTable ? static_cast<QWidget *>(m_table) : m_emptyState;
    m_body->setCurrentWidget(body);
    // Only the placeholder's header casts a shadow.
    m_headerShadow->setVisible(waiting);
    // The table jumps to its first row and leftmost column whenever it takes the placeholder's place.
    if (showsTable && !m_showedTable)
        QTimer::singleShot(DelayScale::scaledMs(100), m_table, [table = m_table] {
            // The table is the timer's context, so nothing runs if it is destroyed during the
            // delay.
            table->scrollToTop();
            table->horizontalScrollBar()->setValue(0);
        });
    // Stored after the test above, so later refreshes with the table still showing do not throw
    // the user back to the top.
    m_showedTable = showsTable;
    // The placeholder and the table have separate scroll bars with separate offsets. The header
    // takes the offset of the table unless the placeholder is showing.
    followHorizontalScroll(waiting ? m_skeletons->horizontalScrollBar()->value() : m_table->horizontalScrollBar()->value());

    m_footer->setCurrentIndex(waiting ? 1 : 0);
    m_footerText->setText(m_screen->footerText());
    m_loadingFooterText->setText(m_screen->loadingFooterText());
    const QColor loadingColor = model.isPreparingScoreSort() ? Palette::accentOrange() : Palette::steelGray();
    setChangedStyleSheet(m_loadingFooterText, QStringLiteral("color: %1;").arg(loadingColor.name()));
    m_loadingMore->setVisible(model.isLoadingMore());
    setDimmed(m_bulkAddCell, model.isScoreSortActive());
    setDimmed(m_reasoningHeader, model.isScoreSortActive());
    // HexArgb writes the colour's alpha into the string, which the plain name() would leave out.
    setChangedStyleSheet(m_reasoningHeader,
                         QStringLiteral("color: %1;").arg(SystemColors::gray(model.hasInvestorFitScores() ? 1.0 : 0.5).name(QColor::HexArgb)));
    const bool interactive = m_screen->isTableInteractive();
    // The header is switched together with the rows, so filters and bulk add cannot be used while
    // the table is not interactive.
    m_table->setEnabled(interactive);
    m_headerViewport->setEnabled(interactive);
}

void InvestorTableSection::followHorizontalScroll(int offset)
{
    // The row moves against the scroll: an offset of 120 puts its left edge at -120, level with
    // the columns below.
    m_headerRow->move(-offset, 0);
}

void InvestorTableSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A taller window can bring the last row into view without the scroll bar's value changing.
    checkLastRowVisible();
}

// Runs on every scroll step, so it can report the same last row many times while that row stays in
// view.
void InvestorTableSection::checkLastRowVisible()
{
    const int rows = m_tableModel->rowCount();
    // With no rows there is no last index to ask for, and a table behind another page must not
    // trigger loading.
    if (rows == 0 || m_body->currentWidget() != m_table)
        return;
    const QRect last = m_table->visualRect(m_tableModel->index(rows - 1));
    // One visible pixel of the last row is enough. With 50 rows loaded, row 49 is reported.
    if (last.isValid() && last.intersects(m_table->viewport()->rect()))
        m_screen->loadMoreIfLastRow(rows - 1);
}

void InvestorTableSection::resizeRowOf(const QUuid &investorId)
{
    // The investor may not be loaded, in which case the row is -1 and nothing is resized.
    const int row = m_tableModel->rowOf(investorId);
    if (row >= 0)
        m_table->verticalHeader()->resizeSection(row, int(std::ceil(m_delegate->rowHeight(row))));
}

// Section heights belong to row numbers, but expansion belongs to investors. After a reset the
// expanded ones are found again by id and sized at their new rows.
void InvestorTableSection::restoreExpandedRows()
{
    for (int row = 0; row < m_tableModel->rowCount(); ++row) {
        const QUuid id = m_tableModel->data(m_tableModel->index(row), InvestorTableModel::InvestorIdRole).toUuid();
        if (m_screen->isRowExpanded(id))
            resizeRowOf(id);
    }
    // Queued until the reset has been handled. A list too short to fill the view has nothing to
    // scroll, so this check is what asks for its next page.
    QMetaObject::invokeMethod(this, &InvestorTableSection::checkLastRowVisible, Qt::QueuedConnection);
}

// Handles three cases: a change while the clock is followed is left for the next tick, a start or
// stop repaints at once and switches the clock, and a change while stopped just repaints.
void InvestorTableSection::followAnimation()
{
    // An advanced aspect shows in the cards' strip and caption alone, drawn with the next clock
    // tick's moving parts while the clock runs.
    const bool running = GlobalProcessingAnimation::shared().isProcessingActive();
    if (running && m_followsClock) {
        m_wholeCardsDue = true;
        return;
    }
    // Without a followed clock no tick would come to show the change, so the cards are repainted
    // whole right away.
    updateAnimatedParts(true);
    // m_followsClock keeps subscribing and unsubscribing in pairs, and keeps the tick from being
    // connected twice.
    if (running == m_followsClock)
        return;
    m_followsClock = running;
    if (running) {
        AnimationClock::shared().subscribe(this);
        connect(&AnimationClock::shared(), &AnimationClock::tick, this, &InvestorTableSection::repaintMovingParts);
    } else {
        disconnect(&AnimationClock::shared(), &AnimationClock::tick, this, &InvestorTableSection::repaintMovingParts);
        AnimationClock::shared().unsubscribe(this);
    }
}

void InvestorTableSection::repaintMovingParts()
{
    // Reads the flag and clears it in one step. Two aspect changes between ticks thus cost one
    // whole repaint, and the ticks after it go back to the moving parts.
    updateAnimatedParts(std::exchange(m_wholeCardsDue, false));
}

void InvestorTableSection::updateAnimatedParts(bool wholeCards)
{
    // A hidden table needs no partial updates, as it is painted in full when shown.
    if (!m_table->isVisible())
        return;
    QWidget *viewport = m_table->viewport();
    // rowAt gives -1 when no row lies there, which at the top edge means the table is empty.
    const int first = m_table->rowAt(0);
    if (first < 0)
        return;
    // Rows that end above the viewport's bottom also give -1, and the last row is taken instead.
    // Five rows of 72 pixels end at 360, so in a viewport 600 high the range becomes 0 to 4.
    int last = m_table->rowAt(viewport->height() - 1);
    if (last < 0)
        last = m_tableModel->rowCount() - 1;
    // Gathered into one region, so the viewport gets a single update and the area between the
    // cards is left alone.
    QRegion animated;
    for (int row = first; row <= last; ++row)
        animated += m_delegate->animatedParts(row, m_table->visualRect(m_tableModel->index(row)), wholeCards);
    viewport->update(animated);
}
