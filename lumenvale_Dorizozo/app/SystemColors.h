// The platform's fixed named colours that the screens use beside our palette (the system
// yellow of the accent gradients, the system green of success texts and the up-to-date banner).
#pragma once

#include <QColor>

class SystemColors
{
public:
    static QColor yellow(qreal opacity = 1.0) { return withAlpha(QColor(0xFF, 0xCC, 0x00), opacity); }
    static QColor green(qreal opacity = 1.0) { return withAlpha(QColor(0x34, 0xC7, 0x59), opacity); }

private:
    static QColor withAlpha(QColor color, qreal opacity)
    {
        color.setAlphaF(opacity);
        return color;
    }
};
