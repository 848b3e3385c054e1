/*
 * Turns short hexadecimal texts into colours and keeps the named colours built from them. A text
 * is stripped of its outer punctuation and then read twice: as a number for the channel bits, and
 * for its length in characters, which alone decides how those bits are split. The named colours
 * are functions that build their value on first use, so one may be defined through another
 * whatever the order of calls.
 */
#include "models/Palette.h"

#include <QTextBoundaryFinder>

namespace {

// Marks count as part of the text, so an accent at either end is kept. A text of punctuation only
// ends with start == end and gives an empty one.
QString trimNonAlphanumeric(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && !text.at(start).isLetterOrNumber() && !text.at(start).isMark())
        ++start;
    while (end > start && !text.at(end - 1).isLetterOrNumber() && !text.at(end - 1).isMark())
        --end;
    return text.mid(start, end - start);
}

int hexDigitValue(QChar character)
{
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9')
        return code - u'0';
    if (code >= u'a' && code <= u'f')
        return code - u'a' + 10;
    if (code >= u'A' && code <= u'F')
        return code - u'A' + 10;
    return -1;
}

// Leading hexadecimal digits (after an optional 0x), as the platform's scanner reads them;
// 0 when none can be read. Longer texts than 16 digits are not colours anyway.
quint64 scanHexadecimal(const QString &text)
{
    qsizetype index = 0;
    if (text.size() > 2 && text.at(0) == QLatin1Char('0') && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')))
        index = 2;
    quint64 value = 0;
    for (; index < text.size(); ++index) {
        const int digit = hexDigitValue(text.at(index));
        if (digit < 0)
            break;
        // Each digit moves the earlier ones up four bits: "1F" goes from 1 to 1 * 16 + 15 = 31.
        value = (value << 4) | quint64(digit);
    }
    return value;
}

// A letter with a combining accent counts as one. The finder starts at 0 and gives -1 past the
// last boundary, so an empty text counts 0.
int perceivedCharacterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

QColor colorFromHex(const QString &hex)
{
    const QString trimmed = trimNonAlphanumeric(hex);
    const quint64 n = scanHexadecimal(trimmed);
    int red = 0, green = 0, blue = 0, alpha = 255;
    // The length can't be told from n, because leading zeros vanish in it: "000" and "000000" both
    // scan to 0.
    switch (perceivedCharacterCount(trimmed)) {
    case 3:
        // A single digit d stands for dd, which is d * 17: F becomes 15 * 17 = 255 and 8 becomes
        // 136.
        red = int((n >> 8) & 0xF) * 17;
        green = int((n >> 4) & 0xF) * 17;
        blue = int(n & 0xF) * 17;
        break;
    case 6:
        red = int((n >> 16) & 0xFF);
        green = int((n >> 8) & 0xFF);
        blue = int(n & 0xFF);
        break;
    case 8:
        alpha = int((n >> 24) & 0xFF);
        red = int((n >> 16) & 0xFF);
        green = int((n >> 8) & 0xFF);
        blue = int(n & 0xFF);
        break;
    default:
        break;
    }
    return QColor(red, green, blue, alpha);
}

namespace Palette {

// The static local is built once, even when threads make the first call together, and lives until
// the program ends, so callers may keep the reference.
#define DORIZOZO_PALETTE_COLOR(name, expression) \
    const QColor &name()                         \
    {                                            \
        static const QColor color = expression;  \
        return color;                            \
    }

DORIZOZO_PALETTE_COLOR(accentOrange, colorFromHex(QStringLiteral("E4865E")))
DORIZOZO_PALETTE_COLOR(accentOrangeDark, colorFromHex(QStringLiteral("D97550")))
DORIZOZO_PALETTE_COLOR(pureWhite, colorFromHex(QStringLiteral("FFFFFF")))
DORIZOZO_PALETTE_COLOR(lightGray, colorFromHex(QStringLiteral("F4F4F4")))
DORIZOZO_PALETTE_COLOR(paleGray, colorFromHex(QStringLiteral("E5E5E5")))
DORIZOZO_PALETTE_COLOR(silverGray, colorFromHex(QStringLiteral("DADADA")))
DORIZOZO_PALETTE_COLOR(coolGray, colorFromHex(QStringLiteral("D1D5DB")))
DORIZOZO_PALETTE_COLOR(slateGray, colorFromHex(QStringLiteral("9CA3AF")))
DORIZOZO_PALETTE_COLOR(steelGray, colorFromHex(QStringLiteral("6B7280")))
DORIZOZO_PALETTE_COLOR(inkBlack, colorFromHex(QStringLiteral("111827")))

DORIZOZO_PALETTE_COLOR(backgroundPrimary, pureWhite())
DORIZOZO_PALETTE_COLOR(borderPrimary, silverGray())
DORIZOZO_PALETTE_COLOR(textSecondary, steelGray())
DORIZOZO_PALETTE_COLOR(scrim, QColor(0, 0, 0, 102))
DORIZOZO_PALETTE_COLOR(scrimLight, QColor(0, 0, 0, 51))
DORIZOZO_PALETTE_COLOR(panelBackground, withOpacity(lightGray(), 0.5))
DORIZOZO_PALETTE_COLOR(iconMuted, slateGray())
DORIZOZO_PALETTE_COLOR(surface, pureWhite())
DORIZOZO_PALETTE_COLOR(surfaceSubtle, lightGray())
DORIZOZO_PALETTE_COLOR(divider, coolGray())
DORIZOZO_PALETTE_COLOR(textMuted, steelGray())
DORIZOZO_PALETTE_COLOR(textOnDark, QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f))

DORIZOZO_PALETTE_COLOR(systemGreen, colorFromHex(QStringLiteral("34C759")))
DORIZOZO_PALETTE_COLOR(systemYellow, colorFromHex(QStringLiteral("FFCC00")))
DORIZOZO_PALETTE_COLOR(systemOrange, colorFromHex(QStringLiteral("FF9500")))
DORIZOZO_PALETTE_COLOR(systemRed, colorFromHex(QStringLiteral("FF3B30")))
DORIZOZO_PALETTE_COLOR(systemBlue, colorFromHex(QStringLiteral("007AFF")))
DORIZOZO_PALETTE_COLOR(systemPurple, colorFromHex(QStringLiteral("AF52DE")))

#undef DORIZOZO_PALETTE_COLOR

QColor withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    // Scales the colour's own alpha instead of replacing it: scrim() has 102 / 255 = 0.4, so at
    // 0.5 it ends at 0.2. An opacity outside 0 to 1 is clamped first.
    result.setAlphaF(float(color.alphaF() * qBound(0.0, opacity, 1.0)));
    return result;
}

} // namespace Palette
