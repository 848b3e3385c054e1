/*
 * Connects the view model to a list, an empty text and a failure panel that take turns in one
 * column. The view model's two signals lead to refreshRows and refreshMatches, which copy its
 * current state into the table model; scrolling, activation and Retry go back the other way.
 * Loading starts when the view is first shown, not when it is built.
 */
#include "features/dashboard/RealTimeInvestorTableView.h"

#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/DashboardInvestorTableModel.h"
#include "features/dashboard/RealTimeInvestorRowDelegate.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "features/dashboard/StepListView.h"
#include "models/Palette.h"
#include "ui/StateMessageView.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

RealTimeInvestorTableView::RealTimeInvestorTableView(RealTimeInvestorTableViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("realTimeInvestorTable"));
    // As a child of the view, the view model is deleted with it; it must not be null.
    m_viewModel->setParent(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header =
        new InvestorTableHeader(InvestorTableHeader::investorColumns(), RealTimeInvestorRowDelegate::inset, QStringLiteral("step one investors"), this);
    column->addWidget(header);

    m_model = new DashboardInvestorTableModel(this);
    m_list = StepListView::make(this, QStringLiteral("investorRows"), maximumListHeight);
    m_list->setModel(m_model);
    // setItemDelegate does not take ownership, so the list is made the delegate's parent.
    m_list->setItemDelegate(new RealTimeInvestorRowDelegate(m_list));
    header->markRowsOf(m_list);
    column->addWidget(m_list, 1);
    // Where the loads ended with no row to show: why, in its place.
    m_emptyText = TextStyle::label(QString(), 14, QFont::Normal, Palette::steelGray(), this);
    m_emptyText->setObjectName(QStringLiteral("stepOneEmptyText"));
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyText->hide();
    column->addWidget(m_emptyText, 1);
    // Where the directory could not be read: why, with a Retry that reads it again.
    m_loadFailed = new LoadFailedView(this);
    m_loadFailed->setObjectName(QStringLiteral("stepOneLoadFailed"));
    m_loadFailed->hide();
    column->addWidget(m_loadFailed, 1);
    connect(m_loadFailed, &LoadFailedView::retryRequested, this, [this] { m_viewModel->loadInitialData(); });

    connect(m_viewModel, &RealTimeInvestorTableViewModel::rowsChanged, this, &RealTimeInvestorTableView::refreshRows);
    connect(m_viewModel, &RealTimeInvestorTableViewModel::matchesChanged, this, &RealTimeInvestorTableView::refreshMatches);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &RealTimeInvestorTableView::reportLastVisibleRow);
    // A placeholder row has no investor, so activating it does nothing.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        if (const AngelInvestor *investor = m_model->investorAt(index.row()))
            RealTimeInvestorTableViewModel::openLinkedInProfile(*investor);
    });
    // The view model may have worked out rows before these connections existed, so its state is
    // fetched once here.
    refreshRows();
    refreshMatches();
}

// Qt sends a show event each time the view is shown again; the flag limits the automatic load to
// the first.
void RealTimeInvestorTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_viewModel->loadInitialData();
}

void RealTimeInvestorTableView::refreshRows()
{
    if (m_viewModel->showsSkeletons())
        m_model->setRows({}, RealTimeInvestorTableViewModel::skeletonRowCount);
    else
        m_model->setRows(m_viewModel->visibleInvestors(), 0);
    const QString empty = m_viewModel->emptyText();
    m_emptyText->setText(empty);
    m_emptyText->setVisible(!empty.isEmpty());
    const std::optional<FailureSentence> failure = m_viewModel->loadFailure();
    if (failure)
        m_loadFailed->setFailure(*failure);
    m_loadFailed->setVisible(failure.has_value());
    // The view model never gives an empty text and a failure together, and gives neither while
    // placeholders show, so exactly one of the three widgets is left visible.
    m_list->setVisible(empty.isEmpty() && !failure);
    // New rows may leave the last one in view without any scrolling, so the check cannot wait for
    // the scroll bar.
    reportLastVisibleRow();
}

void RealTimeInvestorTableView::refreshMatches()
{
    m_model->setMatches(m_viewModel->matches(), m_viewModel->isRunningMatching());
}

void RealTimeInvestorTableView::reportLastVisibleRow()
{
    const int rows = m_model->investorCount();
    if (rows == 0 || !isVisible())
        return;
    // Looks up the row at the viewport's bottom edge. With 50 rows, row 30 there reports nothing;
    // row 49, or no row because the list ends higher up, reports 49.
    const QModelIndex bottom = m_list->indexAt(QPoint(1, m_list->viewport()->height() - 1));
    const int lastShown = bottom.isValid() ? bottom.row() : rows - 1;
    if (lastShown >= rows - 1)
        m_viewModel->rowAppeared(rows - 1);
}
