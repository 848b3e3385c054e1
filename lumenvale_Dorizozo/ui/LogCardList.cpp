/*
 * Feeds log entries to a list view and draws each as a card of variable height. The view asks the
 * delegate's sizeHint for a row's height and later calls paint, and both break the message with
 * messageLines and build their fonts with pixelFont. A change to fonts, padding or header height
 * therefore has to reach both, or text and card drift apart. The delegate reads whole entries from
 * LogCardModel instead of through roles, so it needs that model directly on the view, with no
 * proxy between.
 */
#include "ui/LogCardList.h"

#include "models/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int cardPadding = 10;
// The gap is part of the row: sizeHint adds it to the height and paint takes it off the card's
// bottom edge.
constexpr int cardSpacing = 8;
constexpr int maxMessageLines = 3;

QFont pixelFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Lays the message out in at most three lines, the last one elided when there is more.
QStringList messageLines(const QString &message, const QFont &font, int width)
{
    QStringList lines;
    const QFontMetrics metrics(font);
    QTextLayout layout(message, font);
    layout.beginLayout();
    for (int i = 0; i < maxMessageLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line is broken only when it gets its width, so its start and length must be read
        // after this.
        line.setLineWidth(width);
        QString text = message.mid(line.textStart(), line.textLength());
        // When text remains after the third line, everything from that line's start is elided as
        // one string. A message that would wrap to five lines thus shows two full lines and a
        // third that ends in an ellipsis at the card's edge.
        if (i == maxMessageLines - 1 && line.textStart() + line.textLength() < message.size())
            text = metrics.elidedText(message.mid(line.textStart()), Qt::ElideRight, width);
        lines.append(text.trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

void LogCardModel::setEntries(const QList<LogsViewModel::LogEntry> &entries)
{
    // A full reset makes attached views drop their old indexes and measure the rows anew, which is
    // needed as any row's height may have changed.
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int LogCardModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows exist only under the invalid root index, and an entry has no
    // children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LogCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const LogsViewModel::LogEntry &entry = m_entries.at(index.row());
    if (role == Qt::DisplayRole)
        return entry.message;
    if (role == Qt::ToolTipRole)
        return entry.message;
    return {};
}

// The comparison is case-sensitive, so "ERROR" gets the fallback colour.
QColor LogCardDelegate::levelColor(const QString &level)
{
    if (level == QLatin1String("error"))
        return QColor(0xDC, 0x26, 0x26);
    if (level == QLatin1String("warning"))
        return QColor(0xEA, 0x80, 0x0C);
    if (level == QLatin1String("info"))
        return QColor(0x25, 0x63, 0xEB);
    if (level == QLatin1String("debug"))
        return QColor(0x6B, 0x72, 0x80);
    return Palette::slateGray();
}

QSize LogCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const LogCardModel *>(index.model());
    // A view may ask before it has a width; 600 is then assumed. Known widths are raised to at
    // least 120, so the message always has 100 to wrap in.
    const int width = std::max(120, option.rect.width() > 0 ? option.rect.width() : 600);
    const QFont messageFont = pixelFont(12, QFont::Normal);
    const int lines = model ? int(messageLines(model->entry(index.row()).message, messageFont, width - 2 * cardPadding).size()) : 1;
    const int headerHeight = QFontMetrics(pixelFont(12, QFont::Medium)).height() + 4;
    // Padding, header, a gap of 4 and the message, with room for one line at least. With a
    // 15-pixel font height and line spacing, three lines give 20 + 19 + 4 + 45 = 88, and 96 with
    // the gap below.
    const int height = cardPadding * 2 + headerHeight + 4 + std::max(1, lines) * QFontMetrics(messageFont).lineSpacing();
    return {width, height + cardSpacing};
}

void LogCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const LogCardModel *>(index.model());
    if (!model)
        return;
    const LogsViewModel::LogEntry &entry = model->entry(index.row());
    // The view uses one painter for its rows, so pen, brush, font and hints are restored at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on whole pixels, and the bottom edge also
    // leaves out the gap to the next card.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - cardSpacing);
    QPainterPath shape;
    shape.addRoundedRect(card, 8, 8);
    painter->fillPath(shape, Palette::withOpacity(Palette::pureWhite(), 0.5));
    painter->setPen(QPen(Palette::withOpacity(Palette::coolGray(), 0.2), 1));
    painter->drawPath(shape);

    const QFont headerFont = pixelFont(12, QFont::Medium);
    const QFontMetrics headerMetrics(headerFont);
    const int headerHeight = headerMetrics.height() + 4;
    // x is the running left edge of the header: time, badge and category each start where the one
    // before ended, plus 8.
    int x = int(card.left()) + cardPadding;
    const int top = int(card.top()) + cardPadding;

    painter->setFont(headerFont);
    painter->setPen(Palette::steelGray());
    const QString time = entry.timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    painter->drawText(QRect(x, top, headerMetrics.horizontalAdvance(time) + 1, headerHeight), Qt::AlignVCenter, time);
    x += headerMetrics.horizontalAdvance(time) + 8;

    const QFont badgeFont = pixelFont(10, QFont::Bold);
    const QString badge = entry.level.toUpper();
    const QColor color = levelColor(entry.level);
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge) + 12;
    // The badge is always 16 high and centred in the header: a header of 19 moves it down by 1.5.
    const QRectF badgeRect(x, top + (headerHeight - 16) / 2.0, badgeWidth, 16);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::withOpacity(color, 0.2));
    painter->drawRoundedRect(badgeRect, 4, 4);
    painter->setFont(badgeFont);
    painter->setPen(color);
    painter->drawText(badgeRect, Qt::AlignCenter, badge);
    x += badgeWidth + 8;

    painter->setFont(headerFont);
    painter->setPen(Palette::withOpacity(Palette::inkBlack(), 0.8));
    // The category gets what the time and badge leave over, and is elided so that it stays inside
    // the right padding.
    painter->drawText(QRect(x, top, int(card.right()) - cardPadding - x, headerHeight), Qt::AlignVCenter,
                      headerMetrics.elidedText(entry.category, Qt::ElideRight, int(card.right()) - cardPadding - x));

    const QFont messageFont = pixelFont(12, QFont::Normal);
    painter->setFont(messageFont);
    painter->setPen(Palette::inkBlack());
    const int messageWidth = int(card.width()) - 2 * cardPadding;
    int y = top + headerHeight + 4;
    const int lineSpacing = QFontMetrics(messageFont).lineSpacing();
    for (const QString &line : messageLines(entry.message, messageFont, messageWidth)) {
        painter->drawText(QRect(int(card.left()) + cardPadding, y, messageWidth, lineSpacing), Qt::AlignVCenter, line);
        y += lineSpacing;
    }
    painter->restore();
}
