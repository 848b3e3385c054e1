// A plain container painted as a rounded card: fill, optional outline (one point unless given), corner radius.
#pragma once

#include <QColor>
#include <QFrame>

class CardFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CardFrame(QWidget *parent = nullptr, QColor fill = QColor(Qt::white), QColor border = QColor(0xDA, 0xDA, 0xDA),
                       int cornerRadius = 16, qreal borderWidth = 1);
    void setColors(const QColor &fill, const QColor &border);
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    int m_cornerRadius;
    qreal m_borderWidth;
};
