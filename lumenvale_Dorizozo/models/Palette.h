// The application's named colours and the reader of hexadecimal colour texts that builds them.
#pragma once

#include <QColor>
#include <QString>

// Reads "E4865E", "#fff" or "80FF0000" (alpha first); any other length gives opaque black.
QColor colorFromHex(const QString &hex);

namespace Palette {

const QColor &accentOrange();
const QColor &accentOrangeDark();
const QColor &pureWhite();
const QColor &lightGray();
const QColor &paleGray();
const QColor &silverGray();
const QColor &coolGray();
const QColor &slateGray();
const QColor &steelGray();
const QColor &inkBlack();

const QColor &backgroundPrimary();
const QColor &borderPrimary();
const QColor &textSecondary();
const QColor &scrim();
const QColor &scrimLight();
const QColor &panelBackground();
const QColor &iconMuted();
const QColor &surface();
const QColor &surfaceSubtle();
const QColor &divider();
const QColor &textMuted();
const QColor &textOnDark();

// The platform's standard signal colours (score bands, status dots).
const QColor &systemGreen();
const QColor &systemYellow();
const QColor &systemOrange();
const QColor &systemRed();
const QColor &systemBlue();
const QColor &systemPurple();

// The colour at the given opacity (0 to 1), for the many "accent at 0.15" uses.
QColor withOpacity(const QColor &color, double opacity);

} // namespace Palette
