/*
 * Builds the table widgets and keeps them in step with the view model. Its changed signal runs
 * refresh, which fills the row model, shows either the list or the empty page, and starts loading
 * the photos not yet cached. Mouse events on the list's viewport pass through eventFilter, which
 * tells the delegate the hovered row, and the delegate's rowSelected signal leads to the detail
 * sheet. The constructor builds every widget before its first refresh, because refresh uses the
 * row model, the list and the empty page without null checks.
 */
#include "features/dashboard/CRMTableView.h"

#include "features/dashboard/CRMResultRowDelegate.h"
#include "features/dashboard/CRMTableViewModel.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/InvestorReviewCardViewModel.h"
#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/StepListView.h"
#include "features/detail/InvestorDetailView.h"
#include "models/Palette.h"
#include "ui/AsyncImage.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

// The dashboard must not be null: its context is read for the services before the view is built.
CRMTableView::CRMTableView(DashboardViewModel *dashboard, QWidget *parent)
    : CRMTableView(new CRMTableViewModel(dashboard, CRMTableViewModel::Services::forWorkflow(dashboard->context())), parent)
{
}

// Takes ownership of viewModel by becoming its parent, so the caller must pass a non-null object
// and must not delete it.
CRMTableView::CRMTableView(CRMTableViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("crmTableView"));
    m_viewModel->setParent(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new InvestorTableHeader(InvestorTableHeader::crmColumns(), CRMResultRowDelegate::inset, QStringLiteral("crm"), this);
    column->addWidget(header);

    m_content = new QStackedWidget(this);
    m_model = new CRMResultModel(this);
    m_list = StepListView::make(m_content, QStringLiteral("crmRows"), maximumListHeight);
    m_list->setModel(m_model);
    m_delegate = new CRMResultRowDelegate(m_list);
    if (m_viewModel->dashboard() && m_viewModel->dashboard()->context().client)
        m_delegate->setBackendBase(m_viewModel->dashboard()->context().client->baseUrl());
    m_list->setItemDelegate(m_delegate);
    header->markRowsOf(m_list);
    // Without mouse tracking Qt sends move events only while a button is held, and the lighter row
    // would not follow the pointer.
    m_list->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    connect(m_delegate, &CRMResultRowDelegate::rowSelected, this, &CRMTableView::openDetail);
    m_empty = buildEmptyState();
    m_content->addWidget(m_list);
    m_content->addWidget(m_empty);
    column->addWidget(m_content, 1);

    connect(m_viewModel, &CRMTableViewModel::changed, this, &CRMTableView::refresh);
    // The signal reports later changes, so the rows approved before the view existed need this
    // first call.
    refresh();
}

QWidget *CRMTableView::buildEmptyState()
{
    auto *page = new QWidget(m_content);
    page->setObjectName(QStringLiteral("crmEmptyState"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(24);
    column->addStretch();
    column->addWidget(TextStyle::label(QStringLiteral("No investors found for the current search, please select more filters."), 14,
                                       QFont::Normal, Palette::steelGray(), page),
                      0, Qt::AlignHCenter);
    PillButton::Style style = PillButton::primary();
    style.text = Palette::inkBlack();
    style.cornerRadius = -1;
    style.height = 40;
    auto *search = new PillButton(QStringLiteral("Manually search investors"), style, page);
    search->setObjectName(QStringLiteral("crmManualSearch"));
    search->setFixedWidth(260);
    connect(search, &QPushButton::clicked, m_viewModel, &CRMTableViewModel::navigateToInvestorDatabase);
    column->addWidget(search, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget *CRMTableView::currentContent() const
{
    return m_content->currentWidget();
}

void CRMTableView::refresh()
{
    const QList<Investor> approved = m_viewModel->approvedInvestors();
    m_model->setRows(approved, m_viewModel->isLoadingOutreach());
    m_content->setCurrentWidget(approved.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    loadPhotos();
}

// Walks the rows of m_model, so refresh must call setRows first. Cached photos are skipped, which
// keeps repeated refreshes from fetching them again, and the arrival of a photo just repaints the
// viewport.
void CRMTableView::loadPhotos()
{
    const QUrl base = m_viewModel->dashboard() && m_viewModel->dashboard()->context().client ? m_viewModel->dashboard()->context().client->baseUrl()
                                                                                               : QUrl();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const std::optional<QUrl> url = InvestorReviewCardViewModel::profileImageURL(m_model->investorAt(row)->investorImage, base);
        if (url && AsyncImage::isAllowedUrl(*url) && !AsyncImage::cachedImage(*url))
            AsyncImage::fetch(*url, m_list->viewport(), [viewport = m_list->viewport()](const QImage &) { viewport->update(); });
    }
}

void CRMTableView::openDetail(int row)
{
    const Investor *investor = m_model->investorAt(row);
    if (!investor)
        return;
    // The pointer leads into the model's own list, which the next refresh replaces. The sheet can
    // stay open across refreshes, so it and the close handler work on a copy.
    const Investor selected = *investor;
    QPointer<CRMTableViewModel> viewModel = m_viewModel;
    InvestorDetailView *sheet = InvestorDetailView::present(this, selected, {});
    // The close action is the close control: the backdrop and Escape only dismiss.
    connect(sheet, &InvestorDetailView::closeControlClicked, this, [viewModel, selected] {
        if (viewModel)
            viewModel->closeInvestorDetail(selected);
    });
}

bool CRMTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave)) {
        // An invalid index has row -1, so moving over a spot without a row clears the highlight
        // just as leaving the viewport does. The event still goes on to the base class, so the
        // list handles it as usual.
        const int row = event->type() == QEvent::MouseMove ? m_list->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).row() : -1;
        m_delegate->setHoveredRow(row);
        m_list->viewport()->update();
    }
    return QWidget::eventFilter(watched, event);
}
