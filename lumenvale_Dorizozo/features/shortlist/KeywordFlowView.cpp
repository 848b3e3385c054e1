#include "features/shortlist/KeywordFlowView.h"

#include "app/TextStyle.h"
#include "models/Palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int keywordChipPaddingX = 8;
constexpr int keywordChipPaddingY = 4;
constexpr int keywordSpacing = 4;

QFont keywordChipFont()
{
    return TextStyle::font(11, QFont::Medium);
}

int keywordChipHeight()
{
    return QFontMetrics(keywordChipFont()).height() + 2 * keywordChipPaddingY;
}

} // namespace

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

int KeywordFlowView::height(const QStringList &keywords)
{
    const qsizetype rows = keywordRows(keywords).size();
    int total = static_cast<int>(rows) * keywordChipHeight() + std::max<int>(0, static_cast<int>(rows) - 1) * keywordSpacing;
    if (keywords.size() > maximumShown)
        total += keywordSpacing + QFontMetrics(TextStyle::font(10, QFont::Medium)).height();
    return total;
}

void KeywordFlowView::paint(QPainter *painter, const QPoint &topLeft, const QStringList &keywords)
{
    painter->save();
    painter->setClipRect(QRect(topLeft, QSize(width, height(keywords))), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont font = keywordChipFont();
    const QFontMetrics metrics(font);
    painter->setFont(font);
    int top = topLeft.y();
    for (const QStringList &row : keywordRows(keywords)) {
        int left = topLeft.x();
        for (const QString &keyword : row) {
            // One point of slack: an exact fit can still elide after rounding.
            const int textWidth = std::min(metrics.horizontalAdvance(keyword) + 1, width / 2);
            const QRect chip(left, top, textWidth + 2 * keywordChipPaddingX, keywordChipHeight());
            QPainterPath shape;
            shape.addRoundedRect(chip, 6, 6);
            painter->fillPath(shape, Palette::paleGray());
            painter->setPen(Palette::steelGray());
            painter->drawText(chip.adjusted(keywordChipPaddingX, 0, -keywordChipPaddingX, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(keyword, Qt::ElideRight, textWidth));
            left = chip.right() + 1 + keywordSpacing;
        }
        top += keywordChipHeight() + keywordSpacing;
    }
    if (keywords.size() > maximumShown) {
        painter->setFont(TextStyle::font(10, QFont::Medium));
        painter->setPen(Palette::steelGray());
        painter->drawText(QRect(topLeft.x(), top, width, QFontMetrics(painter->font()).height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("+%1 more").arg(keywords.size() - maximumShown));
    }
    painter->restore();
}
