// A popover: a floating card with a small arrow pointing at the control that opened it. It closes
// when the user clicks elsewhere or presses Escape.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

class ArrowPopover : public QWidget
{
    Q_OBJECT
public:
    enum class ArrowEdge { Top, Bottom }; // Top: the popover sits below its anchor

    static constexpr int arrowWidth = 16;
    static constexpr int arrowHeight = 8;

    explicit ArrowPopover(QWidget *parent = nullptr);

    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }

    // Shows the popover under the anchor (above it when only there is room), inside the
    // screen's available geometry.
    void showFor(QWidget *anchor, ArrowEdge preferred = ArrowEdge::Top);
    ArrowEdge arrowEdge() const { return m_edge; }
    // The arrow tip's x offset inside the popover.
    int arrowTipX() const { return m_arrowTipX; }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyMargins();
    // The card with its arrow, as painted.
    QPainterPath shape() const;
    // As tall as the content at its width, wrapped lines included, within the screen's height.
    void fitContent(const QRect &available);

    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout;
    ArrowEdge m_edge = ArrowEdge::Top;
    int m_arrowTipX = 0;
};
