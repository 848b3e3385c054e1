#include "app/LightAppearance.h"

#include "models/Palette.h"
#include "ui/ThinScrollBarStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void LightAppearance::apply()
{
    QApplication::setStyle(new ThinScrollBarStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    const QColor &white = Palette::pureWhite();
    const QColor &ink = Palette::inkBlack();
    QPalette light;
    light.setColor(QPalette::Window, white);
    light.setColor(QPalette::WindowText, ink);
    light.setColor(QPalette::Base, white);
    light.setColor(QPalette::AlternateBase, Palette::lightGray());
    light.setColor(QPalette::Text, ink);
    light.setColor(QPalette::Button, Palette::lightGray());
    light.setColor(QPalette::ButtonText, ink);
    light.setColor(QPalette::PlaceholderText, Palette::steelGray());
    light.setColor(QPalette::Highlight, Palette::accentOrange());
    light.setColor(QPalette::HighlightedText, white);
    light.setColor(QPalette::ToolTipBase, white);
    light.setColor(QPalette::ToolTipText, ink);
    QApplication::setPalette(light);
}
