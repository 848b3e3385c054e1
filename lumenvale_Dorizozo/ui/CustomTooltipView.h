// A speech-bubble tooltip: a rounded box with a short text, a small arrow on one side pointing
// at what it explains, an optional close button and a soft shadow; light or dark.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

class CustomTooltipView : public QWidget
{
    Q_OBJECT
public:
    enum class ArrowPosition { Top, Bottom, Left, Right };
    enum class TooltipStyle { Light, Dark };

    static constexpr int arrowWidth = 16;
    static constexpr int arrowHeight = 10;
    static constexpr int cornerRadius = 10;

    CustomTooltipView(const QString &text, ArrowPosition arrowPosition, TooltipStyle style, double arrowOffset = 0,
                      bool showCloseButton = false, std::function<void()> onClose = {}, QWidget *parent = nullptr);

    // The widest the bubble grows before its text wraps; 400 unless set.
    void setWrapWidth(int width);
    void setStyle(TooltipStyle style);
    TooltipStyle style() const { return m_style; }
    ArrowPosition arrowPosition() const { return m_arrowPosition; }
    // How far the arrow stands from the middle of its side, along that side.
    void setArrowOffset(double offset);
    double arrowOffset() const { return m_arrowOffset; }
    // The largest offset either way that keeps the arrow's base on the straight part of its side.
    double maxArrowOffset() const;
    // The bubble's rectangle and the arrow's tip, in this widget's coordinates.
    QRectF bubbleRect() const;
    QPointF arrowTip() const;

    QColor fillColor() const;
    QColor textColor() const;
    QColor closeIconColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
    void fitLabel(int wrapWidth);
    QMargins shadowMargins() const;

    ArrowPosition m_arrowPosition;
    TooltipStyle m_style;
    double m_arrowOffset;
    std::function<void()> m_onClose;
    QLabel *m_label;
    QToolButton *m_closeButton = nullptr;
    int m_horizontalPadding = 0;
};
