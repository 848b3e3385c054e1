// The platform's fixed named colours that the screens use beside our palette (the system
// yellow of the accent gradients, the system green of success texts and the up-to-date banner,
// the orange, red and grey of the investor rows' links, errors and muted texts).
#pragma once

#include <QColor>

class SystemColors
{
public:
    static QColor yellow(qreal opacity = 1.0) { return withAlpha(QColor(0xFF, 0xCC, 0x00), opacity); }
    static QColor green(qreal opacity = 1.0) { return withAlpha(QColor(0x34, 0xC7, 0x59), opacity); }
    static QColor orange(qreal opacity = 1.0) { return withAlpha(QColor(0xFF, 0x95, 0x00), opacity); }
    static QColor red(qreal opacity = 1.0) { return withAlpha(QColor(0xFF, 0x3B, 0x30), opacity); }
    static QColor gray(qreal opacity = 1.0) { return withAlpha(QColor(0x8E, 0x8E, 0x93), opacity); }

private:
    static QColor withAlpha(QColor color, qreal opacity)
    {
        color.setAlphaF(opacity);
        return color;
    }
};
