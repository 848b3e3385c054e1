#include "features/search/InvestorFitIndicatorView.h"

#include "ui/InvestorScoreView.h"

#include <QHBoxLayout>

InvestorFitIndicatorView::InvestorFitIndicatorView(qint64 score, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("investorFitIndicator"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new InvestorScoreView(score, true, this));
}

void InvestorFitIndicatorView::paint(QPainter &painter, const QRectF &area, qint64 score, const QFont &baseFont)
{
    InvestorScoreView::paint(painter, area, score, true, baseFont);
}
