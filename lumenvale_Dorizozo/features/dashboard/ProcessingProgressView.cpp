/*
 * Shows the progress held by a timeline view model in four reused line widgets, and tells that
 * view model when the screen appears and disappears. Each progressChanged leads to refresh, which
 * reads the whole current state again rather than a difference. The research variant adds two
 * labels, fed separately from the dashboard's step2Changed signal.
 */
#include "features/dashboard/ProcessingProgressView.h"

#include "features/dashboard/ProcessingAnimationPieces.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/ProcessingTimelineViewModel.h"
#include "models/CountText.h"
#include "models/Palette.h"
#include "ui/DottedBackgroundView.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QVBoxLayout>

ProcessingProgressView::ProcessingProgressView(ProcessingTimelineViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    // The factories are called without a parent, so the view takes ownership here and the timers
    // end with it.
    m_viewModel->setParent(this);
    m_background = new DottedBackgroundView(2, 20, this, QColor(0x8E, 0x8E, 0x93));
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("processingLines"));
    // Fixed at 4 * 60 = 240, so the column keeps its place when fewer than four lines are visible.
    column->setFixedHeight(ProcessingItems::itemHeight * ProcessingItems::maxVisibleItems);
    column->setMaximumWidth(600);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    for (int i = 0; i < ProcessingItems::maxVisibleItems; ++i) {
        auto *line = new ProcessingItemView(column);
        lines->addWidget(line);
        m_lines.append(line);
    }
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
    m_outer = outer;
    setMinimumHeight(320);
    connect(m_viewModel, &ProcessingTimelineViewModel::progressChanged, this, &ProcessingProgressView::refresh);
    // The view model's first progressChanged was emitted in its constructor, before this
    // connection existed, so the lines are filled once by hand.
    refresh();
}

void ProcessingProgressView::addBelowLines(QWidget *widget)
{
    // Inserting before the closing stretch keeps the group centred and the widgets in call order:
    // with stretch, column, stretch the first goes to index 2, the next to index 3.
    m_outer->insertWidget(m_outer->count() - 1, widget, 0, Qt::AlignHCenter);
}

void ProcessingProgressView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // appear() resets the progress to the first step, so only a show that m_presence counts as an
    // appearance may reach it.
    if (m_presence.appears(event))
        m_viewModel->appear();
}

void ProcessingProgressView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_presence.disappears(event))
        m_viewModel->disappear();
}

void ProcessingProgressView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The background is in no layout, so it has to follow the size here, and it is lowered to stay
    // behind the lines.
    m_background->setGeometry(rect());
    m_background->lower();
}

void ProcessingProgressView::refresh()
{
    const QList<ProcessingItem> visible = m_viewModel->visibleItems();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        m_lines[i]->setVisible(i < visible.size());
        // Hidden lines keep their old item; a line is given data only when the window has an item
        // for it.
        if (i < visible.size())
            m_lines[i]->setItem(visible[i], m_viewModel->currentStep(), m_viewModel->currentAspectIndex(), m_viewModel->aspectProgress());
    }
}

MatchingProcessingView::MatchingProcessingView(LLMMatchingService *engine, QWidget *parent)
    : ProcessingProgressView(ProcessingTimelineViewModel::matching(engine), parent)
{
    setObjectName(QStringLiteral("matchingProcessingView"));
}

RefineSelectionProcessingView::RefineSelectionProcessingView(DashboardViewModel *dashboard, QWidget *parent)
    : ProcessingProgressView(ProcessingTimelineViewModel::research(dashboard), parent)
    , m_dashboard(dashboard)
    , m_count(TextStyle::label(QString(), 16, QFont::DemiBold, Palette::inkBlack(), this))
    , m_pause(TextStyle::label(QString(), 14, QFont::DemiBold, Palette::slateGray(), this))
{
    setObjectName(QStringLiteral("refineSelectionProcessingView"));
    m_count->setObjectName(QStringLiteral("researchCount"));
    m_count->setAlignment(Qt::AlignCenter);
    addBelowLines(m_count);
    m_pause->setObjectName(QStringLiteral("researchPauseStatus"));
    m_pause->setAlignment(Qt::AlignCenter);
    addBelowLines(m_pause);
    connect(dashboard, &DashboardViewModel::step2Changed, this, &RefineSelectionProcessingView::refreshRun);
    refreshRun();
}

QString RefineSelectionProcessingView::researchedText(qint64 researched, qint64 total)
{
    return QStringLiteral("%1 of %2 researched")
        .arg(CountText::grouped(researched), CountText::of(total, QStringLiteral("investor"), QStringLiteral("investors")));
}

void RefineSelectionProcessingView::refreshRun()
{
    // m_dashboard becomes null once the dashboard is destroyed; the total is then 0 and the pause
    // text empty, which hides both labels.
    const auto [researched, total] = m_dashboard ? m_dashboard->step2ResearchedOfTotal() : std::pair<qint64, qint64>(0, 0);
    m_count->setText(researchedText(researched, total));
    m_count->setVisible(total > 0);
    const QString pause = m_dashboard ? m_dashboard->step2PauseStatus() : QString();
    m_pause->setText(pause);
    m_pause->setVisible(!pause.isEmpty());
}
