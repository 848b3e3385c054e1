/*
 * Draws the placeholder row of an investor whose research is not finished, and provides the link
 * helpers that go with it. paint() lays grey bars into the cells of the shortlist's shared column
 * layout, so they line up with the table. The caller passes in the name, pulse and failure, and
 * nothing is kept between calls. The link helpers reduce a profile link to a plain form and list
 * the spellings under which the same profile may be written.
 */
#include "features/shortlist/ProcessingSkeletonRow.h"

#include "features/shortlist/ShortlistColumns.h"
#include "models/Palette.h"
#include "models/PersonName.h"
#include "services/research/ResearchFailures.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace {

using ShortlistColumns::Column;

// Takes 16 pixels off the top and bottom of the cell; the sides stay on the column's edges.
QRect skeletonCell(const QRect &row, Column column)
{
    return ShortlistColumns::columns().cellRect(row, column).adjusted(0, 16, 0, -16);
}

// The bar is always centred vertically; the flag decides only between the middle and the left edge
// of the cell.
void paintSkeletonBar(QPainter *painter, const QRect &cell, QSize size, int radius, bool centred)
{
    const int left = centred ? cell.center().x() - size.width() / 2 : cell.left();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(left, cell.center().y() - size.height() / 2.0, size.width(), size.height()), radius, radius);
    painter->fillPath(bar, Palette::slateGray());
}

// Cuts text at the first occurrence of any of these characters.
QString cutAtFirst(QString text, const QString &characters)
{
    // The characters are escaped because they stand inside a character class, where some have a
    // meaning of their own. The set must not be empty, since "[]" is not a valid pattern.
    const QRegularExpression stop(QStringLiteral("[%1]").arg(QRegularExpression::escape(characters)));
    const qsizetype at = text.indexOf(stop);
    if (at >= 0)
        text.truncate(at);
    return text;
}

} // namespace

// A link that yields no name still gets a readable label.
QString ProcessingSkeletonRow::displayName(const QString &link)
{
    const QString words = PersonName::fromLink(link);
    return words.isEmpty() ? QStringLiteral("Processing Investor") : words;
}

QString ProcessingSkeletonRow::normalizedLink(const QString &link)
{
    QString text = link.toLower().trimmed();
    for (const QString &scheme : {QStringLiteral("http://"), QStringLiteral("https://")}) {
        if (text.startsWith(scheme))
            text = text.mid(scheme.size());
    }
    if (text.startsWith(QLatin1String("www.")))
        text = text.mid(4);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return cutAtFirst(text, QStringLiteral("?#"));
}

QStringList ProcessingSkeletonRow::linkVariants(const QString &link)
{
    QStringList variants{link};
    const QString normalized = normalizedLink(link);
    variants.append(normalized);
    if (!normalized.contains(linkedInDomain))
        variants.append(profilePrefix + normalized);
    const qsizetype at = link.indexOf(QStringLiteral("/in/"));
    if (at >= 0) {
        // The 4 skips "/in/" itself, and the cut drops any further path, query or fragment.
        const QString identifier = cutAtFirst(link.mid(at + 4), QStringLiteral("/?#"));
        for (const QString &prefix : {profilePrefix, QStringLiteral("www.") + profilePrefix, QStringLiteral("https://") + profilePrefix,
                                      QStringLiteral("https://www.") + profilePrefix})
            variants.append(prefix + identifier);
    }
    // Forms often coincide, as when the given link is already normalized; the first of each is
    // kept and the order stays.
    variants.removeDuplicates();
    return variants;
}

// Sits right of the 32 pixel circle and an 8 pixel gap, the same offsets paint() uses for the
// text. Being separate, it gives the icon's place without painting.
QRect ProcessingSkeletonRow::linkIconRect(const QRect &row)
{
    const QRect cell = skeletonCell(row, Column::Profile);
    return QRect(cell.left() + 32 + 8, cell.center().y() - 8, 16, 16);
}

QString ProcessingSkeletonRow::failureText(const QString &failure)
{
    return ResearchFailures::rowOpening + QStringLiteral(": ") + failure;
}

// The bars and the circle fade with the pulse, while the name and link icon are drawn last at full
// opacity. The painter's state is saved and restored, so opacity, pen and brush do not leak into
// later drawing.
void ProcessingSkeletonRow::paint(QPainter *painter, const QRect &row, const QString &name, bool hasLink, double pulse,
                                  const std::optional<QString> &failure)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A failed row no longer waits: it does not pulse.
    painter->setOpacity(failure ? 1.0 : pulse);
    paintSkeletonBar(painter, skeletonCell(row, Column::Selection), {14, 14}, 3, true);
    paintSkeletonBar(painter, skeletonCell(row, Column::Contact), {60, 20}, 6, true);
    if (failure) {
        // The united rectangle spans both columns and whatever lies between them, giving the
        // failure text one long line. The bars of those columns are therefore left out on a failed
        // row.
        const QRect words = skeletonCell(row, Column::Headline).united(skeletonCell(row, Column::Summary));
        const QFont font = TextStyle::font(12, QFont::Medium);
        painter->setFont(font);
        painter->setPen(Palette::systemRed());
        painter->drawText(words, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(failureText(*failure), Qt::ElideRight, words.width()));
    } else {
        paintSkeletonBar(painter, skeletonCell(row, Column::Headline), {180, 16}, 4, false);
        paintSkeletonBar(painter, skeletonCell(row, Column::Location), {100, 16}, 4, false);
        paintSkeletonBar(painter, skeletonCell(row, Column::Fit), {60, 16}, 4, false);
        paintSkeletonBar(painter, skeletonCell(row, Column::Reason), {140, 16}, 4, false);
        paintSkeletonBar(painter, skeletonCell(row, Column::Summary), {160, 16}, 4, false);
    }
    const QRect profile = skeletonCell(row, Column::Profile);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::coolGray());
    painter->drawEllipse(QRect(profile.left(), profile.center().y() - 16, 32, 32));
    // With a link the text starts 64 pixels from the cell's left edge: 32 circle, 8 gap, 16 icon,
    // 8 gap. Without one it starts at 40.
    const int textLeft = profile.left() + 32 + 8 + (hasLink ? 16 + 8 : 0);
    const QFont nameFont = TextStyle::font(13, QFont::Medium);
    const int nameHeight = name.isEmpty() ? 16 : QFontMetrics(nameFont).height();
    // Centres the name and the lower bar as one block. With no name that is 16 + 4 + 12 = 32, the
    // height of the circle, so the block starts 16 above the centre.
    const int blockTop = profile.center().y() - (nameHeight + 4 + 12) / 2;
    if (name.isEmpty()) {
        paintSkeletonBar(painter, QRect(textLeft, blockTop, 120, 16), {120, 16}, 4, false);
    }
    paintSkeletonBar(painter, QRect(textLeft, blockTop + nameHeight + 4, 80, 12), {80, 12}, 4, false);
    // Ends the pulse here, so the link icon and the name stay steady and readable.
    painter->setOpacity(1.0);
    if (hasLink) {
        const QRect icon = linkIconRect(row);
        painter->drawPixmap(icon, Icons::pixmap(QStringLiteral("linkedin-icon"), icon.size(), Palette::accentOrange(), painter->device()->devicePixelRatioF()));
    }
    if (!name.isEmpty()) {
        painter->setFont(nameFont);
        painter->setPen(Palette::inkBlack());
        painter->drawText(QRect(textLeft, blockTop, profile.right() - textLeft, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, profile.right() - textLeft));
    }
    painter->restore();
}
