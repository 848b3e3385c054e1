/*
 * Checks the tooltip bubble by its reported geometry and colours and by sampling pixels of the
 * rendered widget, so that what it reports and what it paints are held to the same values. The
 * view tests build a tooltip from text, arrow side and style, show it, and then read the bubble,
 * arrow tip or child widgets. Some also save a picture for people to look at. The last test covers
 * the manager's change signal and needs no widget.
 */
#include "RenderShots.h"
#include "models/Palette.h"
#include "ui/CustomTooltipView.h"
#include "ui/TooltipManager.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Arrow = CustomTooltipView::ArrowPosition;
using Style = CustomTooltipView::TooltipStyle;

// Each channel, alpha included, may differ by up to the tolerance itself: with 10, a red of 245
// matches 255 and 244 does not. A transparent pixel therefore never passes for an opaque colour.
bool tooltipColorNear(const QColor &a, const QColor &b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(CustomTooltipViewTest, CloseButtonOnlyWhenAskedAndPaddingMakesRoomForIt)
{
    int closes = 0;
    CustomTooltipView plain(QStringLiteral("Click Match to rate investors"), Arrow::Top, Style::Light);
    EXPECT_EQ(plain.findChild<QToolButton *>(), nullptr);
    // Without a close button the side padding is 16; with one it grows to 28 on both sides, so the
    // text stays centred.
    EXPECT_EQ(plain.findChild<QLabel *>(QStringLiteral("tooltipText"))->contentsMargins().left(), 16);

    CustomTooltipView closable(QStringLiteral("Click Match to rate investors"), Arrow::Top, Style::Dark, 0, true, [&] { ++closes; });
    closable.show();
    // Layout and show events have to run before child geometry can be trusted.
    QCoreApplication::processEvents();
    auto *label = closable.findChild<QLabel *>(QStringLiteral("tooltipText"));
    EXPECT_EQ(label->contentsMargins().left(), 28);
    EXPECT_EQ(label->contentsMargins().right(), 28);
    auto *close = closable.findChild<QToolButton *>(QStringLiteral("tooltipCloseButton"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(closable.bubbleRect().contains(QRectF(close->geometry())));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closes, 1);

    // The callback is left out here. The click below has no expectation of its own: it only has to
    // go through without one.
    CustomTooltipView noAction(QStringLiteral("Nothing happens"), Arrow::Top, Style::Light, 0, true);
    QTest::mouseClick(noAction.findChild<QToolButton *>(), Qt::LeftButton);
}

TEST(CustomTooltipViewTest, ArrowSitsOnItsSideShiftedByTheOffset)
{
    struct Case
    {
        Arrow position;
        double offset;
        const char *name;
    };
    // The offset moves the arrow along its own side: horizontally for Top and Bottom, vertically
    // for Left and Right. Bottom with -20 puts the tip 20 left of the bubble's centre and 10 below
    // its lower edge.
    for (const Case &c : {Case{Arrow::Top, 0, "top"}, Case{Arrow::Bottom, -20, "bottom"}, Case{Arrow::Left, 6, "left"},
                          Case{Arrow::Right, 0, "right"}}) {
        CustomTooltipView tooltip(QStringLiteral("Your first investor appears here"), c.position, Style::Dark, c.offset);
        tooltip.show();
        QCoreApplication::processEvents();
        // Bubble and tip are read only after the events have run, since both follow the final
        // layout.
        const QRectF bubble = tooltip.bubbleRect();
        const QPointF tip = tooltip.arrowTip();
        switch (c.position) {
        case Arrow::Top:
            EXPECT_DOUBLE_EQ(tip.x(), bubble.center().x() + c.offset);
            EXPECT_DOUBLE_EQ(tip.y(), bubble.top() - 10);
            break;
        case Arrow::Bottom:
            EXPECT_DOUBLE_EQ(tip.x(), bubble.center().x() + c.offset);
            EXPECT_DOUBLE_EQ(tip.y(), bubble.bottom() + 10);
            break;
        case Arrow::Left:
            EXPECT_DOUBLE_EQ(tip.y(), bubble.center().y() + c.offset);
            EXPECT_DOUBLE_EQ(tip.x(), bubble.left() - 10);
            break;
        case Arrow::Right:
            EXPECT_DOUBLE_EQ(tip.y(), bubble.center().y() + c.offset);
            EXPECT_DOUBLE_EQ(tip.x(), bubble.right() + 10);
            break;
        }
        const QImage image = renderWidget(&tooltip);
        // The tip is a sharp point where hardly any pixel is fully covered, so the sample is taken
        // 3 pixels back towards the bubble. For Top that means 3 down from the tip.
        const QPointF inward = c.position == Arrow::Top      ? QPointF(0, 3)
                               : c.position == Arrow::Bottom ? QPointF(0, -3)
                               : c.position == Arrow::Left   ? QPointF(3, 0)
                                                             : QPointF(-3, 0);
        const QPointF insideArrow = tip + inward;
        // The arrow is still narrow at this depth, so edge blending is allowed for with a
        // tolerance of 16 instead of 10.
        EXPECT_TRUE(tooltipColorNear(image.pixelColor(insideArrow.toPoint()), Palette::accentOrange(), 16)) << c.name;
        saveShot(&tooltip, QStringLiteral("tooltip_%1").arg(QString::fromLatin1(c.name)));
    }
}

TEST(CustomTooltipViewTest, StyleSwitchesFillTextAndCloseIconTogether)
{
    CustomTooltipView tooltip(QStringLiteral("Tip"), Arrow::Bottom, Style::Light, 0, true);
    tooltip.show();
    EXPECT_EQ(tooltip.fillColor(), QColor(Qt::white));
    EXPECT_EQ(tooltip.textColor(), QColor(Qt::black));
    // An alpha of 153 out of 255 is 60 percent black; the dark style below uses 179, about 70
    // percent white.
    EXPECT_EQ(tooltip.closeIconColor(), QColor(0, 0, 0, 153));
    QImage image = renderWidget(&tooltip);
    // The sample lies 12 right and 4 down from the bubble's corner, far enough in to miss the
    // rounding and the edge.
    EXPECT_TRUE(tooltipColorNear(image.pixelColor(tooltip.bubbleRect().topLeft().toPoint() + QPoint(12, 4)), Qt::white));
    saveShot(&tooltip, QStringLiteral("tooltip_light_close"));
    // The style changes on a tooltip already shown, so the colours and the next painting must both
    // follow without building a new view.
    tooltip.setStyle(Style::Dark);
    EXPECT_EQ(tooltip.fillColor(), Palette::accentOrange());
    EXPECT_EQ(tooltip.textColor(), QColor(Qt::white));
    EXPECT_EQ(tooltip.closeIconColor(), QColor(255, 255, 255, 179));
    image = renderWidget(&tooltip);
    EXPECT_TRUE(tooltipColorNear(image.pixelColor(tooltip.bubbleRect().topLeft().toPoint() + QPoint(12, 4)), Palette::accentOrange()));
}

TEST(CustomTooltipViewTest, LongTextWrapsWithinFourHundredAndShortTextStaysNarrow)
{
    CustomTooltipView shortTip(QStringLiteral("Hi"), Arrow::Top, Style::Light);
    // 27 characters repeated 8 times make 216, too long for one line within the 400 limit.
    CustomTooltipView longTip(QStringLiteral("This is a long explanation ").repeated(8), Arrow::Top, Style::Light);
    shortTip.show();
    longTip.show();
    QCoreApplication::processEvents();
    EXPECT_LT(shortTip.bubbleRect().width(), 80);
    EXPECT_LE(longTip.bubbleRect().width(), 400);
    EXPECT_GT(longTip.bubbleRect().height(), 60) << "wrapped onto several lines";
    saveShot(&longTip, QStringLiteral("tooltip_long"));
}

TEST(TooltipManagerTest, EveryChangeNotifies)
{
    TooltipManager manager;
    int changes = 0;
    QObject::connect(&manager, &TooltipManager::activeTooltipsChanged, [&] { ++changes; });
    manager.setActiveTooltips({TooltipManager::TooltipContent::MatchButton});
    // Setting the same content again still signals, so two calls give two changes. Listeners
    // cannot take the signal to mean that the content differs.
    manager.setActiveTooltips({TooltipManager::TooltipContent::MatchButton});
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(manager.activeTooltips().contains(TooltipManager::TooltipContent::MatchButton));
}

} // namespace
