/*
 * Builds the loading skeletons and icon messages as ready-made widget trees. Each function creates
 * one outer widget under the given parent, hangs its pieces below it and returns it for the caller
 * to place. Qt's parent ownership frees the whole tree with that parent, and nothing is kept
 * between calls. The new draft's skeleton reuses the bars of skeletonDraftText inside its own
 * bubble.
 */
#include "features/inbox/InboxPlaceholders.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <iterator>

namespace InboxPlaceholders {

QWidget *skeletonBubble(bool fromUser, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 5, 10, 5);
    // The bubble is as grey as its bars: they stand out only while the opacities fade.
    auto *bubble = new PulsingBar(row, 12);
    // The widest bar is 200 and the side margins add 24, so the content needs 224 and fits under
    // this limit.
    bubble->setMaximumWidth(250);
    auto *bars = new QVBoxLayout(bubble);
    bars->setContentsMargins(12, 8, 12, 8);
    bars->setSpacing(6);
    for (const int width : {160, 200, 120}) {
        auto *bar = new PulsingBar(bubble, 4);
        bar->setFixedSize(width, 14);
        bars->addWidget(bar);
    }
    // The stretch takes up the free width: in front of the bubble it pushes it right, behind it
    // left.
    if (fromUser)
        layout->addStretch(1);
    layout->addWidget(bubble);
    if (!fromUser)
        layout->addStretch(1);
    return row;
}

QWidget *skeletonRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    auto *circle = new PulsingBar(row, 20);
    circle->setFixedSize(40, 40);
    layout->addWidget(circle);
    // Created without a parent; addLayout below hands it to the row's layout, which then owns it.
    // The bars are children of the row itself.
    auto *bars = new QVBoxLayout;
    bars->setSpacing(6);
    for (const QSize size : {QSize(120, 14), QSize(180, 12), QSize(50, 10)}) {
        auto *bar = new PulsingBar(row, 4);
        bar->setFixedSize(size);
        bars->addWidget(bar);
    }
    layout->addLayout(bars);
    layout->addStretch(1);
    auto *dot = new PulsingBar(row, 4);
    dot->setFixedSize(8, 8);
    layout->addWidget(dot);
    return row;
}

QWidget *skeletonDraftText(double scale, QWidget *parent)
{
    auto *bars = new QWidget(parent);
    auto *layout = new QVBoxLayout(bars);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Seven bars in two paragraphs.
    const int widths[] = {480, 450, 460, 320, 440, 410, 280};
    for (int index = 0; index < int(std::size(widths)); ++index) {
        auto *bar = new PulsingBar(bars, 4);
        // Only the width is scaled and the fraction is cut off: at 0.6 the first bar is 288 wide,
        // still 16 high.
        bar->setFixedSize(int(widths[index] * scale), 16);
        layout->addWidget(bar);
        // Index 3 is the fourth bar, so the extra gap falls between the first four bars and the
        // last three.
        if (index == 3)
            layout->addSpacing(10);
    }
    return bars;
}

QWidget *skeletonNewDraft(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(6);
    layout->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    // The new draft's bubble: the draft's light grey fill, outlined in the accent colour.
    auto *bubble = new CardFrame(row, Palette::paleGray(), Palette::withOpacity(Palette::accentOrange(), 0.6), 16, 1.5);
    bubble->setObjectName(QStringLiteral("newDraftBubble"));
    bubble->setMaximumWidth(630);
    auto *bubbleLayout = new QVBoxLayout(bubble);
    bubbleLayout->setContentsMargins(15, 12, 15, 12);
    // At 0.6 the widest bar is 288, and with the 30 of side margins the bubble needs 318, well
    // below its maximum of 630.
    bubbleLayout->addWidget(skeletonDraftText(0.6, bubble));
    // The alignment lets the bubble keep its own width at the right edge instead of being
    // stretched across the column.
    column->addWidget(bubble, 0, Qt::AlignRight);
    auto *labels = new QHBoxLayout;
    labels->setContentsMargins(0, 0, 5, 0);
    labels->setSpacing(8);
    // Pushes the caption and badge to the right, under the bubble's end.
    labels->addStretch(1);
    auto *caption = new PulsingBar(row, 3);
    caption->setFixedSize(60, 10);
    labels->addWidget(caption);
    // The accent badge at 0.3, itself at 0.7 fading towards 0.4.
    auto *badge = new PulsingBar(row, 8, Palette::withOpacity(Palette::accentOrange(), 0.21));
    badge->setFixedSize(50, 16);
    labels->addWidget(badge);
    column->addLayout(labels);
    layout->addLayout(column);
    return row;
}

QWidget *iconMessage(const QString &icon, const QString &title, const QString &caption, const QMargins &margins, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(12);
    // Together with the equal stretch at the end, this centres the content vertically however tall
    // the box becomes.
    layout->addStretch(1);
    auto *glyph = new QLabel(box);
    // The pixel ratio is read once, when the box is built, so the icon is drawn sharp for that
    // screen.
    glyph->setPixmap(Icons::pixmap(icon, {48, 48}, Palette::steelGray(), box->devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    layout->addWidget(glyph);
    QLabel *heading = TextStyle::label(title, 15, QFont::DemiBold, Palette::inkBlack(), box);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    QLabel *detail = TextStyle::label(caption, 11, QFont::Normal, Palette::steelGray(), box);
    detail->setAlignment(Qt::AlignCenter);
    // A long caption breaks into more lines instead of forcing the box wider.
    detail->setWordWrap(true);
    layout->addWidget(detail);
    layout->addStretch(1);
    return box;
}

} // namespace InboxPlaceholders
