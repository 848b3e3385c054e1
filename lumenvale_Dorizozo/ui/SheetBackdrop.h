// The backdrop of a sheet shown as a card over its window: it dims the window and holds the
// content in its middle at the content's preferred size, as far as the window leaves room
// (never below the content's minimum), with a hairline edge around it. Clicks on the dim
// reach nothing.
#pragma once

#include <QWidget>

class SheetBackdrop : public QWidget
{
    Q_OBJECT
public:
    static constexpr int margin = 24;

    explicit SheetBackdrop(QWidget *card, QWidget *parent = nullptr);

    QWidget *card() const { return m_card; }
    // Where the card goes in a backdrop of the given size.
    QRect cardGeometry(const QSize &backdrop) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeCard();

    QWidget *m_card;
};
