// The translucent dark card that the floating panels (the assistant's, the pitch-deck panels) draw on
// their clear background: a rounded rectangle with a fill and a hairline rim, which may fade downwards.
#pragma once

#include <QColor>
#include <QFrame>

class OverlayCard : public QFrame
{
    Q_OBJECT
public:
    struct Look
    {
        QColor fill;
        QColor rimTop;
        QColor rimBottom;
        qreal rimWidth = 0.5;
        int radius = 16;
    };

    // Black at 75 % with a white rim at 10 %: the command bar's cards.
    static Look commandBarLook(int radius);

    explicit OverlayCard(const Look &look, QWidget *parent = nullptr);

    int radius() const { return m_look.radius; }
    void setFill(const QColor &fill);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
