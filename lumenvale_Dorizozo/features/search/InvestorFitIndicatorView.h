// The fit badge of an investor row: the shared score badge with its labels. The widget is for
// layouts; paint() draws the same badge for the table's delegate.
#pragma once

#include <QWidget>

class InvestorFitIndicatorView : public QWidget
{
    Q_OBJECT
public:
    explicit InvestorFitIndicatorView(qint64 score, QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &area, qint64 score, const QFont &baseFont);
};
