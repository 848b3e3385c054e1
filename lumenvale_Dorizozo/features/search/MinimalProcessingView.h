// The small "AI Matching" card: the shared matching animation's icon, aspect strip, dots and
// caption. The widget is for layouts; table delegates draw the same card through paint().
#pragma once

#include <QWidget>

class GlobalProcessingAnimation;
class QPainter;

class MinimalProcessingView : public QWidget
{
    Q_OBJECT
public:
    explicit MinimalProcessingView(QWidget *parent = nullptr);

    static constexpr int cardHeight = 70;

    // Draws the card filling `card` as the animation stands at the clock time `elapsedMs`;
    // the shadow spills a few points below it. `baseFont` gives the family.
    static void paint(QPainter &painter, const QRectF &card, const GlobalProcessingAnimation &animation,
                      qint64 elapsedMs, const QFont &baseFont);
    // The card in two layers that never overlap, so a table can keep the still one in a cached
    // picture and draw only the moving one on each clock tick. The still layer (background,
    // title, aspect strip, caption) changes with the aspect; the moving one (halo, turning icon,
    // dots) with the clock.
    static void paintStill(QPainter &painter, const QRectF &card, const GlobalProcessingAnimation &animation, const QFont &baseFont);
    static void paintMotion(QPainter &painter, const QRectF &card, const GlobalProcessingAnimation &animation, qint64 elapsedMs);
    // Where the moving layer can draw, at the largest pulse, with a pixel of antialiasing.
    static QRectF motionBounds(const QRectF &card);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
