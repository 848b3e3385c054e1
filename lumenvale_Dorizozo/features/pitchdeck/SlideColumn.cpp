#include "features/pitchdeck/SlideColumn.h"

#include "features/pitchdeck/SlideImageView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SlideColumn::SlideColumn(const QMargins &lowerMargins, int barSpacing, QWidget *parent)
    : QWidget(parent)
    , m_slide(new SlideImageView(24, this))
    , m_content(new QVBoxLayout)
    , m_bar(new QHBoxLayout)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_slide->setObjectName(QStringLiteral("slideImage"));
    m_slide->setFixedHeight(480);
    column->addWidget(m_slide);

    auto *lower = new QVBoxLayout;
    lower->setContentsMargins(lowerMargins);
    lower->setSpacing(0);
    lower->addStretch(1);
    m_content->setSpacing(0);
    lower->addLayout(m_content);
    m_bar->setSpacing(barSpacing);
    m_bar->setContentsMargins(0, 0, 0, 12);
    lower->addLayout(m_bar);
    column->addLayout(lower, 1);
}
