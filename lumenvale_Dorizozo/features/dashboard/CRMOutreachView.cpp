#include "features/dashboard/CRMOutreachView.h"

#include "features/dashboard/CRMTableView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/InvestorReviewStackView.h"
#include "models/CountText.h"
#include "models/Palette.h"
#include "services/infra/ConsoleLine.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/StateMessageView.h"
#include "ui/TextStyle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

CRMOutreachView::Screen CRMOutreachView::screenFor(bool isInvestorReviewActive, bool hasInvestorsForReview, bool allInvestorsReviewed,
                                                   bool isLoadingOutreach)
{
    if (isInvestorReviewActive && hasInvestorsForReview)
        return Screen::review;
    // Connection requests going on show, also on a step shown again before anything is reviewed.
    if (isLoadingOutreach)
        return Screen::sending;
    if (!hasInvestorsForReview)
        return Screen::empty;
    return allInvestorsReviewed ? Screen::table : Screen::review;
}

CRMOutreachView::CRMOutreachView(DashboardViewModel *dashboard, QWidget *parent)
    : QWidget(parent)
    , m_dashboard(dashboard)
{
    printConsoleLine(QStringLiteral("🚀 [CRM_INIT] CRMOutreachView.init called"));
    printConsoleLine(QStringLiteral("🚀 [CRM_INIT] Thread: %1").arg(QThread::currentThread() == qApp->thread() ? QStringLiteral("MAIN") : QStringLiteral("BACKGROUND")));
    setObjectName(QStringLiteral("crmOutreachView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_outreachError = TextStyle::label(QString(), 13, QFont::Medium, Palette::systemRed(), this);
    m_outreachError->setObjectName(QStringLiteral("crmOutreachError"));
    m_outreachError->setWordWrap(true);
    m_outreachError->hide();
    column->addWidget(m_outreachError);
    m_content = new QStackedWidget(this);
    m_review = new InvestorReviewStackView(dashboard, m_content);
    m_table = new CRMTableView(dashboard, m_content);
    m_sending = buildSending();
    m_empty = buildEmpty();
    m_failed = new LoadFailedView(m_content);
    m_failed->setObjectName(QStringLiteral("crmReviewLoadFailed"));
    connect(m_failed, &LoadFailedView::retryRequested, dashboard, [dashboard] { dashboard->retryReviewLoad(); });
    for (QWidget *page : {static_cast<QWidget *>(m_review), static_cast<QWidget *>(m_table), m_sending, m_empty, static_cast<QWidget *>(m_failed)})
        m_content->addWidget(page);
    column->addWidget(m_content);
    connect(dashboard, &DashboardViewModel::reviewChanged, this, &CRMOutreachView::refresh);
    connect(dashboard, &DashboardViewModel::outreachChanged, this, &CRMOutreachView::refresh);
    refresh();
}

QWidget *CRMOutreachView::buildSending()
{
    auto *page = new QWidget(m_content);
    page->setObjectName(QStringLiteral("crmSending"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(24);
    column->addStretch();
    column->addWidget(new Spinner(page, 30, Palette::accentOrange()), 0, Qt::AlignHCenter);
    column->addWidget(TextStyle::label(QStringLiteral("Sending Connection Requests..."), 20, QFont::DemiBold, Palette::inkBlack(), page), 0,
                      Qt::AlignHCenter);
    m_sendingCount = TextStyle::label(QString(), 14, QFont::Normal, Palette::steelGray(), page);
    m_sendingCount->setObjectName(QStringLiteral("crmSendingCount"));
    column->addWidget(m_sendingCount, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget *CRMOutreachView::buildEmpty()
{
    auto *page = new QWidget(m_content);
    page->setObjectName(QStringLiteral("crmNoInvestors"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(24);
    column->addStretch();
    auto *icon = new QLabel(page);
    icon->setPixmap(Icons::pixmap(QStringLiteral("person.3.sequence.fill"), QSize(48, 48), Palette::withOpacity(Palette::steelGray(), 0.4),
                                  devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(TextStyle::label(QStringLiteral("No Investors to Review"), 20, QFont::DemiBold, Palette::inkBlack(), page), 0,
                      Qt::AlignHCenter);
    QLabel *hint = TextStyle::label(QStringLiteral("Complete Step 2 research to get investors for review."), 14, QFont::Normal,
                                    Palette::steelGray(), page);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget *CRMOutreachView::currentContent() const
{
    return m_content->currentWidget();
}

void CRMOutreachView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_dashboard)
        return;
    printConsoleLine(QStringLiteral("🔍 [CRM_APPEAR] CRMOutreachView.onAppear called"));
    if (!m_dashboard->isDirectJumpToStep3() && !m_dashboard->hasStartedInvestorReview() && !m_dashboard->investorsForReview().isEmpty()) {
        printConsoleLine(QStringLiteral("🔍 [CRM_APPEAR] ✅ AUTO-STARTING INVESTOR REVIEW (normal flow)"));
        m_dashboard->startInvestorReview();
    } else if (m_dashboard->isDirectJumpToStep3()) {
        printConsoleLine(QStringLiteral("🔍 [CRM_APPEAR] ✅ DIRECT JUMP: Skipping investor review - going straight to CRM table"));
    } else {
        printConsoleLine(QStringLiteral("🔍 [CRM_APPEAR] ❌ NOT auto-starting review"));
        printConsoleLine(QStringLiteral("🔍 [CRM_APPEAR] Reason: hasStartedInvestorReview=%1, isEmpty=%2")
                             .arg(m_dashboard->hasStartedInvestorReview())
                             .arg(m_dashboard->investorsForReview().isEmpty()));
    }
}

void CRMOutreachView::refresh()
{
    if (!m_dashboard)
        return;
    const DashboardViewModel &dashboard = *m_dashboard;
    m_screen = screenFor(dashboard.isInvestorReviewActive(), !dashboard.investorsForReview().isEmpty(), dashboard.allInvestorsReviewed(),
                         dashboard.isLoadingOutreach());
    if (m_screen == Screen::empty && dashboard.reviewLoadFailure()) {
        m_screen = Screen::failed;
        m_failed->setFailure(*dashboard.reviewLoadFailure());
    }
    m_sendingCount->setText(QStringLiteral("Processing %1").arg(CountText::of(dashboard.outreachProfileCount(), QStringLiteral("investor"), QStringLiteral("investors"))));
    m_outreachError->setText(dashboard.outreachError());
    m_outreachError->setVisible(!dashboard.outreachError().isEmpty());
    switch (m_screen) {
    case Screen::review:
        m_content->setCurrentWidget(m_review);
        break;
    case Screen::sending:
        printConsoleLine(QStringLiteral("  👉 Showing processing view - Connection requests in progress"));
        m_content->setCurrentWidget(m_sending);
        break;
    case Screen::table:
        printConsoleLine(QStringLiteral("  👉 Showing CRMTableView - ALL investors reviewed"));
        m_content->setCurrentWidget(m_table);
        break;
    case Screen::empty:
        printConsoleLine(QStringLiteral("  👉 No investors to review"));
        m_content->setCurrentWidget(m_empty);
        break;
    case Screen::failed:
        m_content->setCurrentWidget(m_failed);
        break;
    }
}
