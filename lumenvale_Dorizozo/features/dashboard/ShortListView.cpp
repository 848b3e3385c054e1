/*
 * Shows step two's short list as one of five stacked pages under one of two table headers. The
 * constructor builds pages, headers and models once; after that, refresh() runs on each changed
 * signal of ShortListViewModel and derives the picture anew from its state. The mode picks the
 * header and one of two refresh paths, which fill a list model or an empty state and then choose
 * the page. Coming into view and leaving it are passed to the view model, which loads on the one
 * and stops its timer on the other.
 */
#include "features/dashboard/ShortListView.h"

#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/DashboardInvestorTableModel.h"
#include "features/dashboard/RealTimeInvestorRowDelegate.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "features/dashboard/ShortListModel.h"
#include "features/dashboard/ShortListRowDelegate.h"
#include "features/dashboard/ShortListViewModel.h"
#include "features/dashboard/StepListView.h"
#include "ui/StateMessageView.h"

#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

ShortListView::ShortListView(DashboardViewModel *dashboard, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new ShortListViewModel(dashboard, this))
{
    setObjectName(QStringLiteral("shortListView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_investorHeader =
        new InvestorTableHeader(InvestorTableHeader::investorColumns(), RealTimeInvestorRowDelegate::inset, QStringLiteral("short list preparation"), this);
    m_researchHeader =
        new InvestorTableHeader(InvestorTableHeader::researchColumns(), ShortListRowDelegate::inset, QStringLiteral("short list research"), this);
    m_researchHeader->setObjectName(QStringLiteral("researchTableHeader"));
    column->addWidget(m_investorHeader);
    column->addWidget(m_researchHeader);

    m_content = new QStackedWidget(this);
    m_preparationList = StepListView::make(this, QStringLiteral("preparationRows"), maximumListHeight);
    // setModel() and setItemDelegate() do not take ownership, so the parents given here and below
    // are what frees the models and delegates.
    m_preparationModel = new DashboardInvestorTableModel(this);
    m_preparationList->setModel(m_preparationModel);
    m_preparationList->setItemDelegate(new RealTimeInvestorRowDelegate(m_preparationList));
    m_investorHeader->markRowsOf(m_preparationList);
    // A row may have no investor behind it; the null check then leaves the activation without
    // effect.
    connect(m_preparationList, &QListView::activated, this, [this](const QModelIndex &index) {
        if (const AngelInvestor *investor = m_preparationModel->investorAt(index.row()))
            RealTimeInvestorTableViewModel::openLinkedInProfile(*investor);
    });
    m_researchList = StepListView::make(this, QStringLiteral("researchRows"), maximumListHeight);
    m_researchModel = new ShortListModel(this);
    m_researchList->setModel(m_researchModel);
    m_researchList->setItemDelegate(new ShortListRowDelegate(m_researchList));
    m_researchHeader->markRowsOf(m_researchList);
    m_ready = new EmptyStateView(QStringLiteral("Ready to load investors"), this);
    m_failed = new LoadFailedView(this);
    m_failed->setObjectName(QStringLiteral("shortListLoadFailed"));
    connect(m_failed, &LoadFailedView::retryRequested, this, &ShortListView::retryRequested);
    m_nothingToResearch = new EmptyStateView(noResearchRowsText(false), this);
    m_nothingToResearch->setObjectName(QStringLiteral("shortListNothingToResearch"));
    // The braces need one common element type, hence the casts. The first page added becomes the
    // current one until refresh() chooses.
    for (QWidget *page : {static_cast<QWidget *>(m_preparationList), static_cast<QWidget *>(m_researchList), static_cast<QWidget *>(m_ready),
                          static_cast<QWidget *>(m_failed), static_cast<QWidget *>(m_nothingToResearch)})
        m_content->addWidget(page);
    column->addWidget(m_content, 1);

    connect(m_viewModel, &ShortListViewModel::changed, this, &ShortListView::refresh);
    // The signal reports only later changes; without this call both headers and the preparation
    // list would show until the first of them.
    refresh();
}

QString ShortListView::noResearchRowsText(bool counting)
{
    if (counting)
        return QStringLiteral("Finding your high-match investors…");
    return QStringLiteral("Click \"Refine Selection\" to research your best matches. What the research finds about each of them appears here.");
}

QWidget *ShortListView::currentContent() const
{
    return m_content->currentWidget();
}

void ShortListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the founder coming to the list counts: a restore of the minimised window does not.
    if (m_presence.appears(event))
        m_viewModel->appear();
}

void ShortListView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Leaving stops only the timer that waits for the end of a run; loads already started go on.
    if (m_presence.disappears(event))
        m_viewModel->disappear();
}

void ShortListView::refresh()
{
    const bool research = m_viewModel->mode() == ShortListViewModel::Mode::research;
    // Both headers are set before the refresh paths run, because showNothingToResearch() hides
    // them again; the other way round, a header would reappear above the empty state.
    m_investorHeader->setVisible(!research);
    m_researchHeader->setVisible(research);
    if (research)
        refreshResearch();
    else
        refreshPreparation();
}

void ShortListView::refreshPreparation()
{
    const DashboardViewModel &dashboard = *m_viewModel->dashboard();
    // The choice depends on nothing but the loading state, the number of rows present and the
    // final count, so the same three values lead to the same page.
    const auto rows = ShortListViewModel::preparationRows(dashboard.step2LoadingState(), dashboard.step2ProgressiveInvestors().size(),
                                                          dashboard.step2FinalCount());
    switch (rows.content) {
    case ShortListViewModel::PreparationContent::readyToLoad:
        m_content->setCurrentWidget(m_ready);
        return;
    case ShortListViewModel::PreparationContent::failed:
        // The error state may come without a sentence to show; the page and its Retry are shown
        // all the same.
        if (const std::optional<FailureSentence> &failure = dashboard.step2Failure())
            m_failed->setFailure(*failure);
        m_content->setCurrentWidget(m_failed);
        return;
    case ShortListViewModel::PreparationContent::placeholders:
        // While the matches are still being calculated the table holds placeholders only, and rows
        // from an earlier load are dropped.
        m_preparationModel->setRows({}, rows.placeholders);
        break;
    case ShortListViewModel::PreparationContent::rows:
        // No row and none coming (a research stopped before it researched anyone): the step's
        // empty state says what to do instead of a table of headers alone.
        if (dashboard.step2ProgressiveInvestors().isEmpty() && rows.placeholders == 0) {
            showNothingToResearch(false);
            return;
        }
        m_preparationModel->setRows(dashboard.step2ProgressiveInvestors(), rows.placeholders);
        break;
    }
    // Only the cases that have just filled the preparation model get here; the others have chosen
    // their own page and returned.
    m_preparationModel->setMatches(m_viewModel->matchedInvestorData(), false);
    m_content->setCurrentWidget(m_preparationList);
}

void ShortListView::refreshResearch()
{
    const DashboardViewModel &dashboard = *m_viewModel->dashboard();
    const QList<AngelInvestor> &investors = m_viewModel->filteredLongListInvestors();
    // researchRows() returns one choice for each investor, in the same order, which is what lets
    // the loop below use one index for both lists.
    const QList<ShortListViewModel::ResearchRow> choices =
        ShortListViewModel::researchRows(investors, m_viewModel->progressiveInvestors(), m_viewModel->isProcessingComplete(),
                                         m_viewModel->missingProfilesAfterCompletion(), dashboard.step2ResearchCompleted());
    QList<ShortListModel::Row> rows;
    for (qsizetype i = 0; i < investors.size(); ++i) {
        switch (choices[i].kind) {
        case ShortListViewModel::ResearchRowKind::researched:
            // researchedIndex is a position in progressiveInvestors() as it was passed above, so
            // that list must not change before this line. The row gets its own copy of the
            // profile, and later changes reach it only with the next refresh.
            rows.append({ShortListModel::Kind::researched, investors[i], m_viewModel->progressiveInvestors()[choices[i].researchedIndex]});
            break;
        case ShortListViewModel::ResearchRowKind::unavailable:
            rows.append({ShortListModel::Kind::unavailable, investors[i], std::nullopt});
            break;
        case ShortListViewModel::ResearchRowKind::placeholder:
            rows.append({ShortListModel::Kind::placeholder, investors[i], std::nullopt});
            break;
        // Skipped investors shift the later ones up, so a model row is no index into the
        // investors: with the second of three skipped, the third becomes row 1.
        case ShortListViewModel::ResearchRowKind::nothing:
            break;
        }
    }
    // Set even when empty, so that the hidden list keeps no rows of an earlier run.
    m_researchModel->setRows(rows);
    if (rows.isEmpty()) {
        showNothingToResearch(dashboard.step2LoadingState() == Step2LoadingState::Calculating);
        return;
    }
    m_content->setCurrentWidget(m_researchList);
}

void ShortListView::showNothingToResearch(bool counting)
{
    // One page serves both texts, so the message has to be set at each call.
    m_nothingToResearch->setMessage(noResearchRowsText(counting));
    m_investorHeader->setVisible(false);
    m_researchHeader->setVisible(false);
    m_content->setCurrentWidget(m_nothingToResearch);
}
