// Our line icons, keyed by the system image names the screens use, drawn from SVG at any size
// in any colour. An unknown name gives a neutral placeholder glyph and is logged once.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class Icons
{
public:
    // The icon in the given colour; black parts of the drawing take the colour, white parts
    // are cut out. Disabled buttons show it at reduced opacity.
    static QIcon named(const QString &name, const QColor &color = QColor(0x11, 0x18, 0x27));
    static QPixmap pixmap(const QString &name, const QSize &size, const QColor &color, qreal devicePixelRatio = 1.0);
    static QImage image(const QString &name, const QSize &size, const QColor &color);

    static bool exists(const QString &name);
    static QString resourcePath(const QString &name);
    static QString fallbackName() { return QStringLiteral("__fallback"); }
};
