#include "features/pitchdeck/PitchDeckAnalysisProgressView.h"

#include "app/TextStyle.h"
#include "features/pitchdeck/AnalysisProgressList.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"
#include "features/pitchdeck/PitchDeckButtons.h"
#include "models/Palette.h"
#include "ui/DottedBackgroundView.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PitchDeckAnalysisProgressView::PitchDeckAnalysisProgressView(PitchDeckAnalysisProgressViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_card(new OverlayCard(OverlayCard::Look{QColor(0, 0, 0, 230), Qt::transparent, Qt::transparent, 0, 24}, this))
    , m_status(TextStyle::label(QString(), 12, QFont::Normal, Palette::textSecondary(), m_card))
{
    setObjectName(QStringLiteral("pitchDeckAnalysisProgressView"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto *grid = new QGridLayout(m_card);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new DottedBackgroundView(2, 20, m_card, QColor(255, 255, 255, 64)), 0, 0);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new AnalysisProgressList(m_viewModel, m_card), 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    m_status->setObjectName(QStringLiteral("progressStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    grid->addLayout(column, 0, 0);

    OverlayButton *close = PitchDeckButtons::cornerClose(grid, true, m_card);
    connect(close, &QAbstractButton::clicked, this, &PitchDeckAnalysisProgressView::closeRequested);

    connect(m_viewModel, &PitchDeckAnalysisProgressViewModel::changed, this, &PitchDeckAnalysisProgressView::refresh);
    refresh();
}

QString PitchDeckAnalysisProgressView::statusText(const PitchDeckAnalysisProgressViewModel &model)
{
    if (model.hasError())
        return QStringLiteral("Analysis failed: ") + model.errorMessage();
    if (model.isCompleted())
        return QStringLiteral("Analysis completed! Preparing results...");
    return QStringLiteral("Analyzing your pitch deck slides with AI experts. This may take a few minutes.");
}

void PitchDeckAnalysisProgressView::refresh()
{
    m_status->setText(statusText(*m_viewModel));
    const QColor color = m_viewModel->hasError()      ? Palette::systemRed()
                         : m_viewModel->isCompleted() ? Palette::accentOrange()
                                                      : Palette::textSecondary();
    TextStyle::apply(m_status, 12, QFont::Normal, color);
}
