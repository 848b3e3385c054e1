/*
 * Turns a stored status string into a small painted pill. Text and colour are derived separately
 * from the raw status, so a value without a colour of its own still gets a readable text.
 * Measuring and painting use the same font and offsets, which lets a caller reserve the space
 * first and paint into it later.
 */
#include "features/shortlist/ContactStatusTag.h"

#include "models/Palette.h"
#include "models/WordCase.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont contactStatusTagFont()
{
    return TextStyle::font(11, QFont::Medium);
}

} // namespace

QString ContactStatusTag::displayText(const QString &status)
{
    if (status == QLatin1String("ToBeContacted"))
        return QStringLiteral("To Contact");
    if (status == QLatin1String("Next Step Call"))
        return QStringLiteral("Next Step");
    // The stored value may be lower case ("not contacted"); the tag reads in title case.
    return WordCase::capitalized(QString(status).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

QColor ContactStatusTag::statusColor(const QString &status)
{
    // The comparisons are exact, case included: "Contacted" gives blue, while "contacted" falls
    // through to the grey at the end.
    if (status == QLatin1String("connection request sent"))
        return Palette::systemYellow();
    if (status == QLatin1String("Contacted"))
        return Palette::systemBlue();
    if (status == QLatin1String("Next Step Call"))
        return Palette::systemGreen();
    if (status == QLatin1String("Pitched"))
        return Palette::systemOrange();
    if (status == QLatin1String("Diligence"))
        return Palette::systemPurple();
    if (status == QLatin1String("Won"))
        return Palette::accentOrange();
    if (status == QLatin1String("Lost"))
        return Palette::systemRed();
    return Palette::steelGray();
}

QSize ContactStatusTag::size(const QString &status)
{
    const QFontMetrics metrics(contactStatusTagFont());
    // From left to right: margin 8, dot 6, gap 4, text, margin 8, so a text 50 wide gives 76.
    // paint() repeats these offsets and must change with them. The height depends on the font
    // alone, not on the status.
    return QSize(8 + 6 + 4 + metrics.horizontalAdvance(displayText(status)) + 8, metrics.height() + 6);
}

void ContactStatusTag::paint(QPainter *painter, const QPoint &topLeft, const QString &status)
{
    const QRect frame(topLeft, size(status));
    const QColor color = statusColor(status);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // The inset of half a pixel keeps the outline, 1 wide and centred on the path, inside the
    // frame.
    capsule.addRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(capsule, Palette::paleGray());
    painter->setPen(QPen(Palette::withOpacity(color, 0.3), 1));
    painter->drawPath(capsule);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawEllipse(QRectF(frame.left() + 8, frame.center().y() - 2.5, 6, 6));
    painter->setPen(Palette::inkBlack());
    painter->setFont(contactStatusTagFont());
    painter->drawText(frame.adjusted(8 + 6 + 4, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, displayText(status));
    painter->restore();
}
