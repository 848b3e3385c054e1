// The application's style: its base style with one kind of scroll bar everywhere, a thin rounded
// thumb on a clear track, with no arrow buttons, that draws nothing while there is nothing to scroll.
#pragma once

#include <QProxyStyle>

class ThinScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int thickness = 8;
    static constexpr int shortestThumb = 24;

    // Takes ownership of the base style.
    explicit ThinScrollBarStyle(QStyle *base);

    // A style sheet that clears the background of a scroll area, its viewport and its content.
    // It names the viewport: a rule that reached the scroll bars too would have them drawn by the
    // style sheet's own fallback instead of this style.
    static QString clearScrollAreaStyleSheet();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &point,
                                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    static QRect thumbRect(const QStyleOptionComplex *option);
};
