/*
 * Puts the dotted backdrop and a column of rows and note into the same grid cell, so that they
 * overlap and both fill the page.
 */
#include "features/pitchdeck/AnalysisProgressPage.h"

#include "features/pitchdeck/AnalysisProgressList.h"
#include "models/Palette.h"
#include "ui/DottedBackgroundView.h"
#include "ui/TextStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AnalysisProgressPage::AnalysisProgressPage(PitchDeckAnalysisProgressViewModel *model, int bottomMargin, int noteGap, QWidget *parent)
    : QWidget(parent)
    , m_note(TextStyle::label(QString(), 12, QFont::Normal, Palette::textSecondary(), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new DottedBackgroundView(2, 20, this, QColor(255, 255, 255, 64)), 0, 0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, bottomMargin);
    column->setSpacing(noteGap);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    // The list outweighs each side stretch 100 to 1 until it reaches its maximum width of 632; in
    // a row 1000 wide the stretches then share the other 368, 184 a side, which centres it.
    row->addStretch(1);
    row->addWidget(new AnalysisProgressList(model, this), 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    grid->addLayout(column, 0, 0);
}
