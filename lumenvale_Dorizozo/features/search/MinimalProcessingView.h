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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
