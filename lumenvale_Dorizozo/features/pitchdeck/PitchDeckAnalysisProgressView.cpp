/*
 * Lays out the progress screen once and then keeps its status line in step with the model. The
 * constructor puts the progress page and the close cross into one grid cell of the card; after
 * that each change of the model runs refresh, which takes the wording from statusText and chooses
 * the colour to go with it.
 */
#include "features/pitchdeck/PitchDeckAnalysisProgressView.h"

#include "features/pitchdeck/AnalysisProgressPage.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"
#include "features/pitchdeck/PitchDeckButtons.h"
#include "models/Palette.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"
#include "ui/TextStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

PitchDeckAnalysisProgressView::PitchDeckAnalysisProgressView(PitchDeckAnalysisProgressViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_card(new OverlayCard(OverlayCard::Look{QColor(0, 0, 0, 230), Qt::transparent, Qt::transparent, 0, 24}, this))
    , m_status(nullptr)
{
    setObjectName(QStringLiteral("pitchDeckAnalysisProgressView"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto *grid = new QGridLayout(m_card);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *page = new AnalysisProgressPage(m_viewModel, 24, 0, m_card);
    // The label comes from the page, so it must be fetched before the first refresh writes to it.
    m_status = page->note();
    m_status->setObjectName(QStringLiteral("progressStatus"));
    grid->addWidget(page, 0, 0);

    // Created after the page and put in the same cell, so the cross lies over the page and not
    // beside it.
    OverlayButton *close = PitchDeckButtons::cornerClose(grid, true, m_card);
    connect(close, &QAbstractButton::clicked, this, &PitchDeckAnalysisProgressView::closeRequested);

    connect(m_viewModel, &PitchDeckAnalysisProgressViewModel::changed, this, &PitchDeckAnalysisProgressView::refresh);
    // Shows the state the model already has; the signal reports later changes only.
    refresh();
}

QString PitchDeckAnalysisProgressView::statusText(const PitchDeckAnalysisProgressViewModel &model)
{
    // Failure is tested first: a model marked completed and then failed has both flags set and
    // reads as failed.
    if (model.hasError())
        return QStringLiteral("Analysis failed: ") + model.errorMessage();
    if (model.isCompleted())
        return QStringLiteral("Analysis completed! Preparing results...");
    return QStringLiteral("Analyzing your pitch deck slides with AI experts. This may take a few minutes.");
}

void PitchDeckAnalysisProgressView::refresh()
{
    m_status->setText(statusText(*m_viewModel));
    // The tests run in the same order as in statusText, so colour and wording agree.
    const QColor color = m_viewModel->hasError()      ? Palette::systemRed()
                         : m_viewModel->isCompleted() ? Palette::accentOrange()
                                                      : Palette::textSecondary();
    TextStyle::apply(m_status, 12, QFont::Normal, color);
}
