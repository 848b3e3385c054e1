#include "features/shortlist/KeywordFlowView.h"

#include "features/shortlist/ExpandableText.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace {

constexpr int keywordChipPaddingX = 8;
constexpr int keywordChipPaddingY = 4;
constexpr int keywordSpacing = 4;

// The chip's text on one line, with one point of slack: an exact fit can still wrap after rounding.
int keywordNaturalChipWidth(const QString &keyword, const QFontMetrics &chipMetrics)
{
    return chipMetrics.horizontalAdvance(keyword) + 1 + 2 * keywordChipPaddingX;
}

int keywordChipHeight(const QString &keyword, int chipWidth, const QFont &chipFont)
{
    const int textWidth = std::max(1, chipWidth - 2 * keywordChipPaddingX);
    return ExpandableText::wrappedHeight(keyword, chipFont, textWidth, KeywordFlowView::maximumChipLines) + 2 * keywordChipPaddingY;
}

} // namespace

KeywordFlowView::Fonts::Fonts()
    : chip(TextStyle::font(11, QFont::Medium))
    , more(TextStyle::font(10, QFont::Medium))
{
}

QList<QStringList> KeywordFlowView::keywordRows(const QStringList &keywords)
{
    QList<QStringList> rows;
    QStringList current;
    for (const QString &keyword : keywords.mid(0, maximumShown)) {
        current.append(keyword);
        if (current.size() == 3) {
            rows.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        rows.append(current);
    return rows;
}

QList<int> KeywordFlowView::chipWidths(const QStringList &row, const Fonts &fonts)
{
    const QFontMetrics chipMetrics(fonts.chip);
    QList<int> widths;
    for (const QString &keyword : row)
        widths.append(keywordNaturalChipWidth(keyword, chipMetrics));
    // Narrowest first, each chip takes its width or an equal share of what is left, whichever is less.
    QList<int> order(widths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&widths](int a, int b) { return widths[a] < widths[b]; });
    int left = width - std::max<int>(0, static_cast<int>(row.size()) - 1) * keywordSpacing;
    for (qsizetype placed = 0; placed < order.size(); ++placed) {
        const int index = order[placed];
        const int share = left / static_cast<int>(order.size() - placed);
        widths[index] = std::min(widths[index], share);
        left -= widths[index];
    }
    return widths;
}

int KeywordFlowView::rowHeight(const QStringList &row, const Fonts &fonts)
{
    const QList<int> widths = chipWidths(row, fonts);
    int tallest = 0;
    for (qsizetype index = 0; index < row.size(); ++index)
        tallest = std::max(tallest, keywordChipHeight(row[index], widths[index], fonts.chip));
    return tallest;
}

int KeywordFlowView::height(const QStringList &keywords, const Fonts &fonts)
{
    const QList<QStringList> rows = keywordRows(keywords);
    int total = std::max<int>(0, static_cast<int>(rows.size()) - 1) * keywordSpacing;
    for (const QStringList &row : rows)
        total += rowHeight(row, fonts);
    if (keywords.size() > maximumShown)
        total += keywordSpacing + QFontMetrics(fonts.more).height();
    return total;
}

void KeywordFlowView::paint(QPainter *painter, const QPoint &topLeft, const QStringList &keywords)
{
    painter->save();
    const Fonts fonts;
    painter->setClipRect(QRect(topLeft, QSize(width, height(keywords, fonts))), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont &font = fonts.chip;
    int top = topLeft.y();
    for (const QStringList &row : keywordRows(keywords)) {
        const QList<int> widths = chipWidths(row, fonts);
        const int rowTall = rowHeight(row, fonts);
        int left = topLeft.x();
        for (qsizetype index = 0; index < row.size(); ++index) {
            // Each chip keeps its own height, centred in its row.
            const int chipHeight = keywordChipHeight(row[index], widths[index], font);
            const QRect chip(left, top + (rowTall - chipHeight) / 2, widths[index], chipHeight);
            QPainterPath shape;
            shape.addRoundedRect(chip, 6, 6);
            painter->fillPath(shape, Palette::paleGray());
            ExpandableText::paintWrapped(painter, chip.adjusted(keywordChipPaddingX, keywordChipPaddingY, -keywordChipPaddingX, -keywordChipPaddingY),
                                         row[index], font, Palette::steelGray(), maximumChipLines);
            left = chip.right() + 1 + keywordSpacing;
        }
        top += rowTall + keywordSpacing;
    }
    if (keywords.size() > maximumShown) {
        painter->setFont(fonts.more);
        painter->setPen(Palette::steelGray());
        painter->drawText(QRect(topLeft.x(), top, width, QFontMetrics(painter->font()).height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("+%1 more").arg(keywords.size() - maximumShown));
    }
    painter->restore();
}
