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

    // Square, opaque and with a drawn border: how a card of a floating panel looks when no
    // compositor blends its window's clear parts, so that the window's mask, cut to the card's
    // rectangle, leaves no half-clear edge pixels (they would show dark).
    void setPlainEdges(bool plain);
    bool hasPlainEdges() const { return m_plainEdges; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPlain(QPainter &painter) const;

    Look m_look;
    bool m_plainEdges = false;
};
