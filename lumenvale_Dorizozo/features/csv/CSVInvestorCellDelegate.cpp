/*
 * Draws each table cell directly with the painter, choosing the routine by column: the remove
 * symbol, the link, or a research text. What to draw comes from the model's roles for text, muted,
 * failed and line limit, so no research rule is decided here. Texts are cut to the cell's width
 * with an ellipsis, and those allowed more than one line are wrapped first. The row height asked
 * for is built from the same font height as the text block, so two lines fit with a margin.
 */
#include "features/csv/CSVInvestorCellDelegate.h"

#include "features/csv/CSVInvestorTableModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"

#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int csvCellPaddingX = 8;
constexpr int csvRemoveSymbolSize = 12;
constexpr int csvLinkSymbolSize = 12;

QColor csvMutedText()
{
    return Palette::withOpacity(QColor(0x8E, 0x8E, 0x93), 0.7);
}

// The text cut to at most maxLines lines of width, the last one ending in an ellipsis when cut.
QStringList csvWrappedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word too long for the line, so a long
    // unbroken text cannot run out of the cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int count = 0; count < maxLines; ++count) {
        QTextLine line = layout.createLine();
        // The text is used up: a short text gives fewer lines than maxLines.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        const bool last = count == maxLines - 1;
        lines << (last ? metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width) : part.trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QSize CSVInvestorCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Two lines plus 16 pixels: a font height of 17 gives 50. CSVInvestorTableView sets its fixed
    // row height with the same formula, so the two must change together.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 2 * option.fontMetrics.height() + 16};
}

void CSVInvestorCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view paints its cells with one painter; without save() and restore() the font, pen and
    // render hint set for one cell would carry over into the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, QColor(255, 255, 255, 10));
    switch (index.column()) {
    case CSVInvestorTableModel::RemoveColumn:
        paintRemove(painter, option.rect, painter->device()->devicePixelRatioF());
        break;
    case CSVInvestorTableModel::LinkColumn:
        paintLink(painter, option, index);
        break;
    default:
        paintText(painter, option, index);
        break;
    }
    painter->restore();
}

void CSVInvestorCellDelegate::paintRemove(QPainter *painter, const QRect &cell, qreal devicePixelRatio) const
{
    const QRect symbol(cell.center().x() - csvRemoveSymbolSize / 2, cell.center().y() - csvRemoveSymbolSize / 2, csvRemoveSymbolSize,
                       csvRemoveSymbolSize);
    painter->drawPixmap(symbol, Icons::pixmap(QStringLiteral("trash"), symbol.size(), Palette::withOpacity(Palette::systemRed(), 0.7),
                                              devicePixelRatio));
}

void CSVInvestorCellDelegate::paintLink(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = option.rect.adjusted(csvCellPaddingX, 0, -csvCellPaddingX, 0);
    // A muted link is one that cannot be opened: it is drawn grey, without symbol or underline,
    // and starts at the cell's left padding where the symbol would be.
    if (index.data(CSVInvestorTableModel::MutedRole).toBool()) {
        painter->setPen(Palette::steelGray());
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, option.fontMetrics.elidedText(text, Qt::ElideRight, cell.width()));
        return;
    }
    const QRect symbol(cell.left(), cell.center().y() - csvLinkSymbolSize / 2, csvLinkSymbolSize, csvLinkSymbolSize);
    painter->drawPixmap(symbol, Icons::pixmap(QStringLiteral("link"), symbol.size(), Palette::accentOrange(), painter->device()->devicePixelRatioF()));
    // The text starts 18 pixels after the symbol's left edge: 12 for the symbol and 6 for the gap.
    // It is also elided to this narrower width.
    const QRect textRect = cell.adjusted(csvLinkSymbolSize + 6, 0, 0, 0);
    QFont underlined = option.font;
    underlined.setUnderline(true);
    painter->setFont(underlined);
    painter->setPen(Palette::pureWhite());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(underlined).elidedText(text, Qt::ElideRight, textRect.width()));
}

void CSVInvestorCellDelegate::paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool muted = index.data(CSVInvestorTableModel::MutedRole).toBool();
    const bool failed = index.data(CSVInvestorTableModel::FailedRole).toBool();
    QFont font = option.font;
    font.setItalic(muted);
    painter->setFont(font);
    // Failure is tested before muted, so a failed cell is red whatever its muted flag says.
    painter->setPen(failed ? Palette::systemRed() : muted ? csvMutedText() : Palette::pureWhite());
    const QFontMetrics metrics(font);
    const QRect cell = option.rect.adjusted(csvCellPaddingX, 0, -csvCellPaddingX, 0);
    // A model that gives no line limit yields 0 here, which would draw nothing; at least one line
    // is kept.
    const int lineLimit = std::max(1, index.data(CSVInvestorTableModel::LineLimitRole).toInt());
    const QStringList lines = lineLimit == 1 ? QStringList{metrics.elidedText(text, Qt::ElideRight, cell.width())}
                                             : csvWrappedLines(text, font, cell.width(), lineLimit);
    // Centres the block by the lines really present. In a 50 pixel row with 17 pixel lines, two
    // lines start 8 pixels down and a single one 16.
    const int blockHeight = int(lines.size()) * metrics.height();
    int y = cell.top() + (cell.height() - blockHeight) / 2;
    for (const QString &line : lines) {
        painter->drawText(QRect(cell.left(), y, cell.width(), metrics.height()), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += metrics.height();
    }
}
