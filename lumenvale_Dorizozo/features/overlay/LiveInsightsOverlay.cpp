/*
 * Builds the panel's widgets once, in the constructor, and then follows the view model through two
 * signals: changed suggestions rebuild the rows, and a changed analysing flag shows or hides the
 * progress row. A click on a row goes back to the view model with its suggestion. The close button
 * only emits closeRequested and leaves the hiding to whoever listens.
 */
#include "features/overlay/LiveInsightsOverlay.h"

#include "features/overlay/LiveInsightRow.h"
#include "features/overlay/LiveInsightsViewModel.h"
#include "ui/LoadingIndicators.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor liveInsightsWhite(255, 255, 255);

QColor liveInsightsWhiteAt(double opacity)
{
    QColor color = liveInsightsWhite;
    color.setAlphaF(opacity);
    return color;
}

} // namespace

// A view model made here is a child of the overlay and is deleted with it. One passed in stays
// with its owner and must live as long as the overlay uses it, since m_viewModel is a plain
// pointer that nothing resets.
LiveInsightsOverlay::LiveInsightsOverlay(LiveInsightsViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel ? viewModel : new LiveInsightsViewModel(LiveInsightsAgent(), this))
{
    setObjectName(QStringLiteral("liveInsightsOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new OverlayCard(OverlayCard::Look{QColor(0, 0, 0, 217), liveInsightsWhiteAt(0.2), liveInsightsWhiteAt(0.05), 1.0, 16}, this);
    outer->addWidget(m_card);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->addWidget(TextStyle::label(QStringLiteral("Live Insights"), 16, QFont::DemiBold, liveInsightsWhite, m_card));
    header->addStretch();
    auto *close = new OverlayButton(OverlayButton::Look{QStringLiteral("xmark.circle.fill"), 16, QString(), 13, QString(), false,
                                                        liveInsightsWhiteAt(0.6), Qt::transparent, Qt::transparent, 0, QMargins(), 0},
                                    m_card);
    close->setObjectName(QStringLiteral("liveInsightsClose"));
    close->setToolTip(QStringLiteral("Close Live Insights"));
    connect(close, &QAbstractButton::clicked, this, &LiveInsightsOverlay::closeRequested);
    header->addWidget(close);
    column->addLayout(header);
    column->addSpacing(12);

    QLabel *actions = TextStyle::label(QStringLiteral("Actions"), 18, QFont::DemiBold, liveInsightsWhite, m_card);
    actions->setContentsMargins(0, 0, 0, 4);
    column->addWidget(actions);
    column->addSpacing(12);
    // The rows have a layout of their own, so that rebuildRows() can empty it without touching the
    // header or the progress row.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);

    m_progressRow = new QWidget(m_card);
    m_progressRow->setObjectName(QStringLiteral("liveInsightsProgress"));
    auto *progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 12, 0, 12);
    progress->addWidget(new Spinner(m_progressRow, 16, liveInsightsWhiteAt(0.6)));
    QLabel *analysing = TextStyle::label(QStringLiteral("Analyzing current context..."), 14, QFont::Normal, liveInsightsWhiteAt(0.6), m_progressRow);
    analysing->setContentsMargins(8, 0, 0, 0);
    progress->addWidget(analysing);
    progress->addStretch();
    column->addWidget(m_progressRow);
    column->addStretch();

    connect(m_viewModel, &LiveInsightsViewModel::suggestionsChanged, this, &LiveInsightsOverlay::rebuildRows);
    connect(m_viewModel, &LiveInsightsViewModel::isAnalyzingChanged, this,
            [this] { m_progressRow->setVisible(m_viewModel->isAnalyzing()); });
    // The signals report later changes only, so the present state is applied by hand. A view model
    // made above has already loaded its first suggestions, before the connections existed.
    m_progressRow->setVisible(m_viewModel->isAnalyzing());
    rebuildRows();
}

void LiveInsightsOverlay::rebuildRows()
{
    // takeAt() hands over the layout item but not the widget in it, so both are deleted. The rows
    // go at once, not through deleteLater(), so a row's own click must not lead back here while
    // its signal is still being delivered.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const LiveInsightSuggestion &suggestion : m_viewModel->suggestions()) {
        auto *row = new LiveInsightRow(suggestion, m_card);
        // The lambda keeps its own copy of the suggestion, because the loop's reference points
        // into a list that the next setSuggestions() replaces.
        connect(row, &QAbstractButton::clicked, this,
                [this, suggestion] { m_viewModel->executeSuggestion(suggestion); });
        m_rows->addWidget(row);
    }
}
