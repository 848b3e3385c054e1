#include "app/LightAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void LightAppearance::apply()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor ink(0x11, 0x18, 0x27);
    QPalette light;
    light.setColor(QPalette::Window, white);
    light.setColor(QPalette::WindowText, ink);
    light.setColor(QPalette::Base, white);
    light.setColor(QPalette::AlternateBase, QColor(0xF4, 0xF4, 0xF4));
    light.setColor(QPalette::Text, ink);
    light.setColor(QPalette::Button, QColor(0xF4, 0xF4, 0xF4));
    light.setColor(QPalette::ButtonText, ink);
    light.setColor(QPalette::PlaceholderText, QColor(0x6B, 0x72, 0x80));
    light.setColor(QPalette::Highlight, QColor(0xE4, 0x86, 0x5E));
    light.setColor(QPalette::HighlightedText, white);
    light.setColor(QPalette::ToolTipBase, white);
    light.setColor(QPalette::ToolTipText, ink);
    QApplication::setPalette(light);
}
