#include "features/shortlist/InvestorTableList.h"

#include "features/shortlist/InvestorTableDelegate.h"
#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/QueuedInvestorNames.h"
#include "features/shortlist/ShortlistColumns.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "models/Palette.h"
#include "services/research/ResearchFailures.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TableColumnMark.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *shortlistStateText(const QString &html, int pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = TextStyle::label(QString(), pixelSize, weight, Palette::steelGray(), parent);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    return label;
}

// A column at most 400 wide, centred in the area, padded 40.
QWidget *shortlistStateColumn(const QString &name, QVBoxLayout **column)
{
    auto *area = new QWidget;
    area->setObjectName(name);
    auto *centre = new QVBoxLayout(area);
    centre->setContentsMargins(40, 40, 40, 40);
    auto *inner = new QWidget(area);
    // A fixed width lets the wrapped texts take the height they need.
    inner->setFixedWidth(400);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(16);
    centre->addStretch(1);
    centre->addWidget(inner, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    return area;
}

QLabel *shortlistBadge(const QString &text, const QString &symbol, int diameter, QWidget *parent)
{
    auto *badge = new QLabel(parent);
    badge->setFixedSize(diameter, diameter);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; color: %3;")
                             .arg(Palette::withOpacity(Palette::accentOrange(), 0.05).name(QColor::HexArgb))
                             .arg(diameter / 2)
                             .arg(Palette::withOpacity(Palette::accentOrange(), 0.5).name(QColor::HexArgb)));
    if (symbol.isEmpty()) {
        badge->setFont(TextStyle::font(16, QFont::Bold));
        badge->setText(text);
    } else {
        badge->setPixmap(Icons::pixmap(symbol, QSize(24, 24), Palette::withOpacity(Palette::accentOrange(), 0.5)));
    }
    return badge;
}

} // namespace

InvestorTableList::InvestorTableList(InvestorTableViewModel *viewModel, ShortlistTableModel &model, QueuedInvestorNames &names, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_names(names)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("investorTableList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 0);
    column->setSpacing(0);
    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::coolGray().name()));
    column->addWidget(rule);
    column->addWidget(m_stack, 1);
    m_header = new InvestorTableHeaderRow(viewModel, this);
    m_stack->addWidget(listPage());
    m_stack->addWidget(noMatchView());
    m_stack->addWidget(readyToResearchView());
    m_stack->addWidget(emptyStateView());
    connect(&m_names, &QueuedInvestorNames::namesChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&ResearchFailures::shared(), &ResearchFailures::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    const auto rowsCameOrWent = [this] {
        followQueuedRows();
        // The rows in sight are known once the view has laid them out.
        QTimer::singleShot(0, this, &InvestorTableList::requestVisibleNames);
    };
    connect(&m_model, &QAbstractItemModel::modelReset, this, rowsCameOrWent);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, rowsCameOrWent);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, rowsCameOrWent);
    setContent(ShortlistStates::TableContent::Empty);
}

InvestorTableList::~InvestorTableList()
{
    if (m_animating)
        AnimationClock::shared().unsubscribe(this);
}

QWidget *InvestorTableList::listPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("shortlistListPage"));
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_headerScroll = new QScrollArea(page);
    m_headerScroll->setFrameShape(QFrame::NoFrame);
    m_headerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headerScroll->setWidget(m_header);
    m_headerScroll->setFixedHeight(m_header->sizeHint().height());
    m_headerScroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(Palette::lightGray().name()));
    stack->addWidget(m_headerScroll);

    m_list = new QListView(page);
    m_list->setObjectName(QStringLiteral("shortlistRows"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setModel(&m_model);
    m_delegate = new InvestorTableDelegate(m_model, m_names, m_list);
    m_list->setItemDelegate(m_delegate);
    TableColumnMark::markRows(m_list, ShortlistColumns::tableName(),
                              [](const QRect &itemRect) { return ShortlistColumns::columns().cellRects(itemRect); });
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The model measures each row once, when it arrives or changes, so laying out the whole list
    // in one pass is cheap, and a pass keeps the scroll position where a batched one would clamp it
    // to the first batch.
    m_list->setLayoutMode(QListView::SinglePass);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setStyleSheet(QStringLiteral("QListView { background: %1; }").arg(Palette::lightGray().name()));
    connect(m_delegate, &InvestorTableDelegate::photoLoaded, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_model, &ShortlistTableModel::rowHeightChanged, m_delegate, &QAbstractItemDelegate::sizeHintChanged);
    // The rows' view is narrower than the header's by the rows' vertical scroll bar: the header
    // takes that much more width, so that it scrolls exactly as far as the cells beneath it.
    connect(m_list->horizontalScrollBar(), &QScrollBar::rangeChanged, m_header, [this](int, int maximum) {
        m_header->setFixedWidth(std::max(ShortlistColumns::columns().rowWidth(), maximum + m_headerScroll->viewport()->width()));
    });
    connect(m_list->horizontalScrollBar(), &QScrollBar::valueChanged, m_headerScroll->horizontalScrollBar(), &QScrollBar::setValue);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &InvestorTableList::requestVisibleNames);
    stack->addWidget(m_list, 1);
    return page;
}

QWidget *InvestorTableList::noMatchView()
{
    QVBoxLayout *column = nullptr;
    QWidget *area = shortlistStateColumn(QStringLiteral("noMatchView"), &column);
    column->addWidget(shortlistBadge({}, QStringLiteral("magnifyingglass"), 64, area));
    column->addWidget(shortlistStateText(QStringLiteral("No matching investors"), 24, QFont::Bold, area));
    m_noMatchText = TextStyle::label(QString(), 16, QFont::Normal, Palette::steelGray(), area);
    m_noMatchText->setObjectName(QStringLiteral("noMatchText"));
    m_noMatchText->setTextFormat(Qt::PlainText);
    m_noMatchText->setWordWrap(true);
    column->addWidget(m_noMatchText);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    PillButton::Style style = PillButton::secondary();
    style.fontPixelSize = 14;
    style.height = 36;
    m_clearSearch = new PillButton(QStringLiteral("Clear Search"), style, area);
    m_clearSearch->setObjectName(QStringLiteral("noMatchClearSearch"));
    connect(m_clearSearch, &QPushButton::clicked, this, &InvestorTableList::clearSearchRequested);
    buttons->addWidget(m_clearSearch);
    m_clearScoreFilter = new PillButton(QStringLiteral("Clear Score Filter"), style, area);
    m_clearScoreFilter->setObjectName(QStringLiteral("noMatchClearScoreFilter"));
    connect(m_clearScoreFilter, &QPushButton::clicked, this, &InvestorTableList::clearScoreFilterRequested);
    buttons->addWidget(m_clearScoreFilter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return area;
}

void InvestorTableList::setNoMatch(const QString &message, bool offerClearSearch, bool offerClearScoreFilter)
{
    m_noMatchText->setText(message);
    m_clearSearch->setVisible(offerClearSearch);
    m_clearScoreFilter->setVisible(offerClearScoreFilter);
}

QWidget *InvestorTableList::readyToResearchView()
{
    QVBoxLayout *column = nullptr;
    QWidget *area = shortlistStateColumn(QStringLiteral("readyToResearchView"), &column);
    column->addWidget(shortlistBadge({}, QStringLiteral("clock.fill"), 64, area));
    column->addWidget(shortlistStateText(QStringLiteral("Ready to Research"), 24, QFont::Bold, area));
    column->addWidget(shortlistStateText(QStringLiteral("Click the <b>Research Queued Investors</b> button above to process your queued investors."), 16,
                                         QFont::Normal, area));
    return area;
}

QWidget *InvestorTableList::emptyStateView()
{
    QVBoxLayout *column = nullptr;
    QWidget *area = shortlistStateColumn(QStringLiteral("emptyStateView"), &column);
    column->addWidget(shortlistStateText(QStringLiteral("No investors here yet"), 28, QFont::Bold, area));
    column->addWidget(shortlistStateText(QStringLiteral("To add investors to your shortlist:"), 18, QFont::Medium, area));
    const std::pair<const char *, const char *> steps[] = {
        {"1", "Go to <b>Investor Database</b>"}, {"2", "Click on <b>Find Matches</b>"}, {"3", "Click <b>Add to Shortlist</b> to select investors"}};
    for (const auto &[number, text] : steps) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(shortlistBadge(QString::fromLatin1(number), {}, 24, area));
        row->addWidget(shortlistStateText(QString::fromUtf8(text), 16, QFont::Medium, area), 1);
        column->addLayout(row);
    }
    return area;
}

void InvestorTableList::setContent(ShortlistStates::TableContent content)
{
    m_content = content;
    switch (content) {
    case ShortlistStates::TableContent::List:
        m_stack->setCurrentIndex(0);
        break;
    case ShortlistStates::TableContent::NoMatch:
        m_stack->setCurrentIndex(1);
        break;
    case ShortlistStates::TableContent::ReadyToResearch:
        m_stack->setCurrentIndex(2);
        break;
    case ShortlistStates::TableContent::Empty:
        m_stack->setCurrentIndex(3);
        break;
    }
}

void InvestorTableList::requestVisibleNames()
{
    if (m_model.queued().isEmpty())
        return;
    const QModelIndex first = m_list->indexAt(QPoint(0, 0));
    const QModelIndex last = m_list->indexAt(QPoint(0, m_list->viewport()->height() - 1));
    const int from = first.isValid() ? first.row() : 0;
    const int to = last.isValid() ? last.row() : m_model.rowCount() - 1;
    QStringList links;
    for (int row = from; row <= to; ++row) {
        if (m_model.kind(row) == ShortlistTableModel::RowKind::Queued)
            links.append(m_model.queuedAt(row).linkedinLink);
    }
    m_names.request(links);
}

void InvestorTableList::followQueuedRows()
{
    const bool animate = !m_model.queued().isEmpty();
    if (animate == m_animating)
        return;
    m_animating = animate;
    if (animate) {
        AnimationClock::shared().subscribe(this);
        connect(&AnimationClock::shared(), &AnimationClock::tick, m_list->viewport(), qOverload<>(&QWidget::update), Qt::UniqueConnection);
    } else {
        AnimationClock::shared().unsubscribe(this);
        disconnect(&AnimationClock::shared(), &AnimationClock::tick, m_list->viewport(), nullptr);
    }
}
