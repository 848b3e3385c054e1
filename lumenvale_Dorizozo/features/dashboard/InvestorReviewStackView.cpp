#include "features/dashboard/InvestorReviewStackView.h"

#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/InvestorReviewCard.h"
#include "features/dashboard/InvestorReviewCardViewModel.h"
#include "features/dashboard/InvestorReviewStackViewModel.h"
#include "models/CountText.h"
#include "models/Palette.h"
#include "services/infra/ConsoleLine.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

InvestorReviewStackView::InvestorReviewStackView(DashboardViewModel *dashboard, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new InvestorReviewStackViewModel(dashboard, this))
{
    setObjectName(QStringLiteral("investorReviewStack"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_content = new QStackedWidget(this);
    m_cardArea = new QWidget(m_content);
    m_cardArea->setObjectName(QStringLiteral("reviewCardArea"));
    // As tall as the card's least height, so a window of common height shows the whole card.
    m_cardArea->setMinimumHeight(InvestorReviewCard::minimumCardHeight);
    m_cardArea->installEventFilter(this);
    m_completion = buildCompletion();
    m_preparing = buildPreparing();
    m_content->addWidget(m_cardArea);
    m_content->addWidget(m_completion);
    m_content->addWidget(m_preparing);
    column->addWidget(m_content);

    m_spring = new QVariantAnimation(this);
    m_spring->setDuration(500);
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setDragOffset(value.toPoint()); });

    connect(m_viewModel, &InvestorReviewStackViewModel::changed, this, &InvestorReviewStackView::refresh);
    refresh();
}

QWidget *InvestorReviewStackView::buildCompletion()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("reviewCompletion"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(24);
    column->addStretch();
    auto *icon = new QLabel(page);
    icon->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), QSize(48, 48), Palette::systemGreen(), devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(TextStyle::label(QStringLiteral("All Investors Reviewed!"), 24, QFont::DemiBold, Palette::inkBlack(), page), 0, Qt::AlignHCenter);
    m_approvedCount = TextStyle::label(QString(), 16, QFont::Normal, Palette::steelGray(), page);
    m_approvedCount->setObjectName(QStringLiteral("reviewApprovedCount"));
    column->addWidget(m_approvedCount, 0, Qt::AlignHCenter);
    PillButton::Style style = PillButton::primary();
    style.text = Palette::inkBlack();
    style.cornerRadius = 12;
    style.height = 44;
    auto *viewCrm = new PillButton(QStringLiteral("View CRM"), style, page);
    viewCrm->setObjectName(QStringLiteral("reviewViewCRM"));
    connect(viewCrm, &QPushButton::clicked, m_viewModel, &InvestorReviewStackViewModel::viewCRM);
    column->addWidget(viewCrm, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget *InvestorReviewStackView::buildPreparing()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("reviewPreparing"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(new Spinner(page, 24, Palette::steelGray()), 0, Qt::AlignHCenter);
    column->addWidget(TextStyle::label(QStringLiteral("Preparing next investor..."), 16, QFont::Normal, Palette::steelGray(), page), 0,
                      Qt::AlignHCenter);
    column->addStretch();
    return page;
}

void InvestorReviewStackView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && m_viewModel->content() == InvestorReviewStackViewModel::Content::card)
        m_viewModel->cardAppeared();
}

InvestorReviewCard *InvestorReviewStackView::card() const
{
    return m_card;
}

QWidget *InvestorReviewStackView::currentContent() const
{
    return m_content->currentWidget();
}

void InvestorReviewStackView::refresh()
{
    const std::optional<Investor> current = m_viewModel->currentInvestor();
    switch (m_viewModel->content()) {
    case InvestorReviewStackViewModel::Content::card:
        showCard(current->supabaseId());
        m_content->setCurrentWidget(m_cardArea);
        if (isVisible())
            m_viewModel->cardAppeared();
        return;
    case InvestorReviewStackViewModel::Content::completion:
        printConsoleLine(QStringLiteral("  ✅ All investors reviewed - showing completion view"));
        m_approvedCount->setText(QStringLiteral("You approved %1 for outreach").arg(CountText::of(m_viewModel->approvedCount(), QStringLiteral("investor"), QStringLiteral("investors"))));
        m_content->setCurrentWidget(m_completion);
        break;
    case InvestorReviewStackViewModel::Content::preparing:
        printConsoleLine(QStringLiteral("  ⏳ Waiting for investors to load or transition"));
        m_content->setCurrentWidget(m_preparing);
        break;
    }
    showCard(QString());
}

void InvestorReviewStackView::showCard(const QString &supabaseId)
{
    if (supabaseId == m_cardId && (m_card || supabaseId.isEmpty()))
        return;
    m_cardId = supabaseId;
    m_spring->stop();
    m_dragOffset = QPoint();
    if (m_card)
        m_card->deleteLater();
    m_card = nullptr;
    const std::optional<Investor> current = m_viewModel->currentInvestor();
    if (supabaseId.isEmpty() || !current)
        return;
    const QString id = current->supabaseId();
    const QString name = current->name;
    QPointer<InvestorReviewStackViewModel> viewModel = m_viewModel;
    m_card = new InvestorReviewCard(
        new InvestorReviewCardViewModel(*current, m_viewModel->dashboard()->context()),
        [viewModel, id, name] {
            printConsoleLine(QStringLiteral("🃏 [APPROVE] Approve button pressed for: %1").arg(name));
            if (viewModel)
                viewModel->approve(id);
        },
        [viewModel, id, name] {
            printConsoleLine(QStringLiteral("🃏 [REJECT] Reject button pressed for: %1").arg(name));
            if (viewModel)
                viewModel->reject(id);
        },
        m_cardArea);
    m_card->installEventFilter(this);
    placeCard();
    m_card->show();
}

void InvestorReviewStackView::placeCard()
{
    if (!m_card)
        return;
    const int width = std::clamp(m_cardArea->width(), m_card->minimumWidth(), m_card->maximumWidth());
    const int height = std::max(m_card->minimumHeight(), std::min(m_cardArea->height(), m_card->sizeHint().height()));
    m_card->resize(width, height);
    const QPoint centred((m_cardArea->width() - width) / 2, std::max(0, (m_cardArea->height() - height) / 2));
    m_card->move(centred + m_dragOffset);
}

void InvestorReviewStackView::setDragOffset(const QPoint &offset)
{
    m_dragOffset = offset;
    placeCard();
}

void InvestorReviewStackView::springBack()
{
    m_spring->stop();
    m_spring->setStartValue(m_dragOffset);
    m_spring->setEndValue(QPoint());
    m_spring->start();
}

bool InvestorReviewStackView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cardArea && event->type() == QEvent::Resize)
        placeCard();
    if (watched != m_card)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        m_pressPoint = press->globalPosition().toPoint();
        m_dragging = false;
        m_spring->stop();
        return false;
    }
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (!(move->buttons() & Qt::LeftButton))
            return false;
        const QPoint translation = move->globalPosition().toPoint() - m_pressPoint;
        if (!m_dragging && translation.manhattanLength() < 10)
            return false;
        m_dragging = true;
        setDragOffset(translation);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging)
            return false;
        m_dragging = false;
        const QPoint translation = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressPoint;
        if (m_viewModel->dragEnded(m_cardId, translation.x()) == InvestorReviewStackViewModel::Swipe::springBack)
            springBack();
        return true;
    }
    default:
        return false;
    }
}
