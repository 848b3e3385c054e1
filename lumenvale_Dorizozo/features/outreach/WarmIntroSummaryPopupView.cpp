/*
 * Builds the popup once, as a header, a stack of three list pages and a footer, then keeps it in
 * step with its view model. Each changed signal leads to refresh, which updates the texts and the
 * button, picks the page and rebuilds the rows if there are any to show. Clicks go the other way:
 * a row's toggle and the confirm button call the view model, which answers with another changed
 * signal. The constructor loads nothing; the view model's open() does that.
 */
#include "features/outreach/WarmIntroSummaryPopupView.h"

#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/MutualConnectionRow.h"
#include "features/outreach/WarmIntroSummaryViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are the page indexes in the stack, so the pages must be inserted in this order.
enum WarmIntroListPage { LoadingPage, EmptyPage, RowsPage };

QWidget *warmIntroCentredPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setMinimumHeight(200);
    return page;
}

} // namespace

// Passing no bridge makes the view model use the board's. The count line and the confirm button
// stay null until buildHeader and buildFooter create them, and the rows widget has no parent until
// the scroll area takes it over.
WarmIntroSummaryPopupView::WarmIntroSummaryPopupView(InvestorOutreachViewModel *board, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new WarmIntroSummaryViewModel(board, nullptr, this))
    , m_countLine(nullptr)
    , m_listArea(new QStackedWidget(this))
    , m_rows(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rows))
    , m_confirm(nullptr)
{
    setObjectName(QStringLiteral("warmIntroSummaryPopup"));
    setFixedWidth(600);
    setAutoFillBackground(true);
    // The fill set up above paints the Window colour of the palette, so the white has to be put
    // there.
    QPalette white = palette();
    white.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(white);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());

    auto *loading = warmIntroCentredPage(m_listArea);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new Spinner(loading, 24);
    // Equal stretches above and below keep the spinner and its text in the middle at any page
    // height.
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    loadingLayout->addWidget(TextStyle::label(QStringLiteral("Loading connections..."), 13, QFont::Normal, Palette::steelGray(), loading), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);

    auto *empty = warmIntroCentredPage(m_listArea);
    empty->setObjectName(QStringLiteral("warmIntroEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(16);
    auto *people = new QLabel(empty);
    people->setPixmap(Icons::pixmap(QStringLiteral("person.3"), QSize(36, 36), Palette::coolGray(), devicePixelRatioF()));
    auto *emptyTitle = TextStyle::label(QStringLiteral("No mutual connections found"), 18, QFont::Medium, Palette::inkBlack(), empty);
    auto *emptyHint = TextStyle::label(QStringLiteral("Please run the Warm Outreach Agent to research mutual connections with your investors"), 14,
                                       QFont::Normal, Palette::steelGray(), empty);
    emptyHint->setWordWrap(true);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setContentsMargins(32, 0, 32, 0);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(people, 0, Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignCenter);
    emptyLayout->addWidget(emptyHint);
    emptyLayout->addStretch(1);

    auto *scroll = new QScrollArea(m_listArea);
    scroll->setObjectName(QStringLiteral("warmIntroRows"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the rows take the width of the scroll area instead of staying at their own size.
    scroll->setWidgetResizable(true);
    m_rowsLayout->setContentsMargins(0, 16, 0, 16);
    m_rowsLayout->setSpacing(0);
    // The scroll area now owns the rows widget; its layout was already set in the initializer
    // list, as QScrollArea needs for a widget to be sized properly.
    scroll->setWidget(m_rows);

    m_listArea->insertWidget(LoadingPage, loading);
    m_listArea->insertWidget(EmptyPage, empty);
    m_listArea->insertWidget(RowsPage, scroll);
    // The list takes the spare height between header and footer, but stays between 320 and 450;
    // longer lists scroll.
    m_listArea->setMinimumHeight(320);
    m_listArea->setMaximumHeight(450);
    layout->addWidget(m_listArea, 1);
    layout->addWidget(buildFooter());

    connect(m_viewModel, &WarmIntroSummaryViewModel::changed, this, &WarmIntroSummaryPopupView::refresh);
    connect(m_viewModel, &WarmIntroSummaryViewModel::dismissRequested, this, &WarmIntroSummaryPopupView::dismissRequested);
    // Has to come last: it writes to the count line, the confirm button and the pages, which must
    // all exist by now.
    refresh();
}

QWidget *WarmIntroSummaryPopupView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 20, 24, 20);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = TextStyle::label(QStringLiteral("Warm Intro Summary"), 18, QFont::DemiBold, Palette::inkBlack(), header);
    title->setObjectName(QStringLiteral("warmIntroTitle"));
    // Empty until the first refresh fills in the count.
    m_countLine = TextStyle::label(QString(), 13, QFont::Normal, Palette::steelGray(), header);
    m_countLine->setObjectName(QStringLiteral("warmIntroCountLine"));
    texts->addWidget(title);
    texts->addWidget(m_countLine);
    row->addLayout(texts, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("warmIntroClose"));
    close->setAutoRaise(true);
    close->setIcon(Icons::named(QStringLiteral("xmark"), Palette::steelGray()));
    close->setIconSize(QSize(14, 14));
    close->setFixedSize(30, 30);
    // The radius is half of the 30 px button, which makes a circle. The colour is written with its
    // alpha, since the plain name would drop the 0.2 opacity.
    close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 15px; }")
                             .arg(Palette::withOpacity(Palette::coolGray(), 0.2).name(QColor::HexArgb)));
    // The close button only emits the signal; whoever shows the popup has to close it.
    connect(close, &QToolButton::clicked, this, &WarmIntroSummaryPopupView::dismissRequested);
    row->addWidget(close, 0, Qt::AlignTop);

    // The wrapper has no margins of its own, so the divider reaches both edges while the header's
    // content stays 24 in.
    auto *wrapper = new QWidget(this);
    auto *column = new QVBoxLayout(wrapper);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    auto *divider = new QFrame(wrapper);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::paleGray().name()));
    column->addWidget(divider);
    return wrapper;
}

QWidget *WarmIntroSummaryPopupView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 16, 24, 16);
    PillButton::Style style{Palette::accentOrange(), Palette::pureWhite(), 20, 14, QFont::Medium, 40};
    m_confirm = new PillButton(QString(), style, footer);
    m_confirm->setObjectName(QStringLiteral("warmIntroConfirm"));
    m_confirm->setMaximumWidth(300);
    // The click goes straight to the view model, which checks the selection and the state again
    // before it sends.
    connect(m_confirm, &QPushButton::clicked, m_viewModel, &WarmIntroSummaryViewModel::confirmAndMakeIntros);
    row->addWidget(m_confirm, 0, Qt::AlignCenter);
    return footer;
}

void WarmIntroSummaryPopupView::refresh()
{
    InvestorOutreachViewModel *board = m_viewModel->board();
    // The texts and the button are set before the early returns below, so they stay current on
    // every page.
    m_countLine->setText(m_viewModel->countLine());
    m_confirm->setText(m_viewModel->confirmButtonText());
    m_confirm->setIconName(m_viewModel->processingState() == u"sending" ? QStringLiteral("hourglass.circle.fill") : QStringLiteral("paperplane.circle.fill"));
    m_confirm->setEnabled(m_viewModel->canConfirm());
    // Loading is tested before emptiness: a list still being fetched may be empty, and would
    // otherwise show the hint that nothing was found. A board that is gone also ends here, which
    // keeps rebuildRows from using a null pointer.
    if (!board || board->isLoadingMutuals()) {
        m_listArea->setCurrentIndex(LoadingPage);
        return;
    }
    if (board->currentMutualConnections().isEmpty()) {
        m_listArea->setCurrentIndex(EmptyPage);
        return;
    }
    // The rows are ready before their page is shown. This runs on every change, a single toggle
    // included.
    rebuildRows();
    m_listArea->setCurrentIndex(RowsPage);
}

void WarmIntroSummaryPopupView::rebuildRows()
{
    // Takes out everything the last build added: three connections leave three rows, three
    // dividers and one stretch, so seven items.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        // The stretch has no widget. A row may be the very sender whose toggle led here, so it
        // must live until control returns to the event loop.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        // Deleting a layout item does not delete its widget, and takeAt hands the item over to the
        // caller.
        delete item;
    }
    for (const MutualConnectionProfile &profile : m_viewModel->board()->currentMutualConnections()) {
        // Each row gets its mark from the selection set at build time; a later change reaches it
        // only through a new build.
        auto *row = new MutualConnectionRow(profile, m_viewModel->selectedProfiles().contains(profile.id), m_rows);
        connect(row, &MutualConnectionRow::toggleSelection, m_viewModel,
                [this, profile](bool selected) { m_viewModel->toggleSelection(profile, selected); });
        m_rowsLayout->addWidget(row);
        auto *divider = new QFrame(m_rows);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1; margin-left: 72px;").arg(Palette::paleGray().name()));
        m_rowsLayout->addWidget(divider);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    m_rowsLayout->addStretch(1);
}
