// A container with a rounded, dashed accent outline (1.5 pt, dashes of 5 with gaps of 4) over
// an optional fill, as the outreach editors frame their lists and step cards.
#pragma once

#include <QColor>
#include <QFrame>

class DashedBorderFrame : public QFrame
{
    Q_OBJECT
public:
    explicit DashedBorderFrame(int cornerRadius, QColor fill = Qt::transparent, QWidget *parent = nullptr);
    void setBorderShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_cornerRadius;
    QColor m_fill;
    bool m_borderShown = true;
};
