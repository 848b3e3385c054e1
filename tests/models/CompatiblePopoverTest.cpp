/*
 * Opens popovers on a button in a real window and checks where they appear, how their shown flag
 * follows the frame, and how long they live. setShown(true) runs the content builder and creates a
 * frame, which popupFrame returns until it is closed. Positions are compared in screen
 * coordinates, so the window has to be on screen before a popover opens.
 */
#include "ui/CompatiblePopover.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class CompatiblePopoverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        // Keeps the window off the screen corner, so there is room above and to the left for the
        // Top and Leading placements.
        window.move(200, 200);
        auto *layout = new QVBoxLayout(&window);
        anchor = new QPushButton(QStringLiteral("Filter"), &window);
        layout->addWidget(anchor);
        window.show();
        // The anchor's screen position is only dependable once the window is exposed. A fatal
        // failure in SetUp also makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Each run of the builder raises builds, which lets tests tell a rebuilt body from a reused
    // one. The object name is how the label is found inside the frame.
    CompatiblePopover *makePopover(std::optional<CompatiblePopover::ArrowEdge> edge)
    {
        return new CompatiblePopover(anchor, edge, [this] {
            ++builds;
            auto *label = new QLabel(QStringLiteral("Popover body"));
            label->setObjectName(QStringLiteral("popoverBody"));
            return label;
        });
    }

    // The button's own geometry is relative to its window while the frame's is relative to the
    // screen, so the origin is mapped first.
    QRect anchorOnScreen() const { return QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()); }

    // Owns the button as its child, so tests need not delete it.
    QWidget window;
    QPushButton *anchor = nullptr;
    int builds = 0;
};

TEST_F(CompatiblePopoverTest, ShowsContentBelowTheAnchorForBottomEdge)
{
    CompatiblePopover *popover = makePopover(CompatiblePopover::ArrowEdge::Bottom);
    popover->setShown(true);
    QFrame *frame = popover->popupFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::Popup));
    EXPECT_NE(frame->findChild<QLabel *>(QStringLiteral("popoverBody")), nullptr);
    // QRect::bottom() is the last row inside the rectangle, so an equal value means an overlap of
    // one pixel row at most.
    EXPECT_GE(frame->geometry().top(), anchorOnScreen().bottom());
    EXPECT_EQ(builds, 1);
}

TEST_F(CompatiblePopoverTest, TopEdgePlacesItAboveAndNoEdgeLetsTheRoomDecide)
{
    CompatiblePopover *above = makePopover(CompatiblePopover::ArrowEdge::Top);
    above->setShown(true);
    ASSERT_NE(above->popupFrame(), nullptr);
    EXPECT_LE(above->popupFrame()->geometry().bottom(), anchorOnScreen().top());
    EXPECT_EQ(above->presentedEdge(), CompatiblePopover::ArrowEdge::Top);
    above->setShown(false);

    CompatiblePopover *automatic = makePopover(std::nullopt);
    automatic->setShown(true);
    EXPECT_EQ(automatic->presentedEdge(), CompatiblePopover::ArrowEdge::Bottom);
}

TEST_F(CompatiblePopoverTest, SideFollowsTheEdgeAndLayoutDirection)
{
    struct Case
    {
        CompatiblePopover::ArrowEdge edge;
        Qt::LayoutDirection direction;
        bool expectRightOfAnchor;
    };
    // Trailing is the right side in left-to-right layouts and the left side in right-to-left ones;
    // Leading is the opposite.
    const Case cases[] = {
        {CompatiblePopover::ArrowEdge::Trailing, Qt::LeftToRight, true},
        {CompatiblePopover::ArrowEdge::Leading, Qt::LeftToRight, false},
        {CompatiblePopover::ArrowEdge::Trailing, Qt::RightToLeft, false},
        {CompatiblePopover::ArrowEdge::Leading, Qt::RightToLeft, true},
    };
    for (const Case &c : cases) {
        // Set before the popover is created and shown, since the side is worked out from the
        // anchor's direction.
        anchor->setLayoutDirection(c.direction);
        CompatiblePopover *popover = makePopover(c.edge);
        popover->setShown(true);
        ASSERT_NE(popover->popupFrame(), nullptr);
        const QRect frame = popover->popupFrame()->geometry();
        if (c.expectRightOfAnchor)
            EXPECT_GE(frame.left(), anchorOnScreen().right());
        else
            EXPECT_LE(frame.right(), anchorOnScreen().left());
        popover->setShown(false);
        delete popover;
    }
}

TEST_F(CompatiblePopoverTest, DismissingByTheUserResetsTheFlag)
{
    CompatiblePopover *popover = makePopover(std::nullopt);
    QSignalSpy changes(popover, &CompatiblePopover::shownChanged);
    popover->setShown(true);
    ASSERT_NE(popover->popupFrame(), nullptr);
    // Closes the frame without going through setShown, as a dismissal by the user would; the flag
    // has to follow.
    popover->popupFrame()->close();
    EXPECT_FALSE(popover->isShown());
    // One change for opening and one for closing. The second open and close below bring the count
    // to 4, and the body is built anew for it.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_FALSE(changes.last().first().toBool());
    EXPECT_EQ(popover->popupFrame(), nullptr);

    popover->setShown(true);
    EXPECT_EQ(builds, 2);
    popover->setShown(false);
    EXPECT_EQ(popover->popupFrame(), nullptr);
    EXPECT_EQ(changes.size(), 4);
}

TEST_F(CompatiblePopoverTest, EndsWithItsAnchor)
{
    // QPointer turns null when its object is destroyed, so both can still be checked after the
    // anchor is gone.
    QPointer<CompatiblePopover> popover = makePopover(CompatiblePopover::ArrowEdge::Bottom);
    popover->setShown(true);
    QPointer<QFrame> frame = popover->popupFrame();
    delete anchor;
    EXPECT_TRUE(popover.isNull());
    EXPECT_TRUE(frame.isNull());
}

} // namespace
