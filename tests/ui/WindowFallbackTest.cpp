#include "support/RunTask.h"

#include "models/Palette.h"
#include "ui/ArrowPopover.h"
#include "ui/CompatiblePopover.h"
#include "ui/FloatingPanel.h"
#include "ui/OverlayCard.h"
#include "ui/PopoverPlacement.h"
#include "ui/SheetPresenter.h"
#include "ui/WindowTranslucency.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using PopoverPlacement::Side;

struct PlacementCase
{
    const char *what;
    QRect anchor;
    QSize size;
    Side preferred;
    Side side;
    QRect geometry;
};

// A 1000 x 700 screen whose top 30 pixels hold a panel.
TEST(PopoverPlacementTest, NextToTheAnchorOnTheSideWithRoomAndInsideTheAvailableGeometry)
{
    const QRect available(0, 30, 1000, 670);
    const PlacementCase cases[] = {
        {"room on the side asked for", QRect(400, 300, 100, 20), QSize(200, 100), Side::Below, Side::Below, QRect(349, 320, 200, 100)},
        {"above a field near the top flips below", QRect(400, 40, 100, 20), QSize(200, 300), Side::Above, Side::Below, QRect(349, 60, 200, 300)},
        {"below a field near the bottom flips above", QRect(400, 650, 100, 20), QSize(200, 300), Side::Below, Side::Above, QRect(349, 350, 200, 300)},
        {"slid left at the right edge", QRect(950, 300, 40, 20), QSize(200, 100), Side::Below, Side::Below, QRect(800, 320, 200, 100)},
        {"slid right at the left edge", QRect(0, 300, 40, 20), QSize(200, 100), Side::Above, Side::Above, QRect(0, 200, 200, 100)},
        {"no room on either side: the roomier one, on screen", QRect(400, 300, 100, 20), QSize(200, 500), Side::Above, Side::Below, QRect(349, 200, 200, 500)},
        {"taller than the screen is cut to it", QRect(400, 300, 100, 20), QSize(200, 900), Side::Below, Side::Below, QRect(349, 30, 200, 670)},
        {"beside, flipped at the right edge", QRect(900, 300, 60, 20), QSize(200, 100), Side::Right, Side::Left, QRect(700, 259, 200, 100)},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.what);
        const PopoverPlacement::Placement placed = PopoverPlacement::place(c.anchor, c.size, available, c.preferred);
        EXPECT_EQ(placed.side, c.side);
        EXPECT_EQ(placed.geometry, c.geometry);
        EXPECT_TRUE(available.contains(placed.geometry));
    }
}

class WindowFallbackTest : public ::testing::Test
{
protected:
    void TearDown() override { WindowTranslucency::assumeForTesting(std::nullopt); }

    // A window all of one green, shown, for sheets to cover.
    static bool showGreenWindow(QWidget &window, const QSize &size)
    {
        window.resize(size);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(20, 160, 60));
        window.setPalette(palette);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// Without a compositor a popover's clear corners would paint black: it is opaque and its mask
// is the card it paints, so a corner pixel is outside and the middle inside.
TEST_F(WindowFallbackTest, PopoversAreTranslucentWithACompositorAndShapedWithoutOne)
{
    QWidget window;
    window.resize(500, 400);
    auto *anchor = new QLabel(QStringLiteral("Industry"), &window);
    anchor->setGeometry(200, 40, 80, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "compositor" : "no compositor");
        WindowTranslucency::assumeForTesting(compositor);

        ArrowPopover arrow(&window);
        arrow.setContentWidget(new QLabel(QStringLiteral("Location\nIndustry")));
        arrow.showFor(anchor);
        CompatiblePopover compatible(anchor, CompatiblePopover::ArrowEdge::Bottom, [] { return new QLabel(QStringLiteral("Fintech")); });
        compatible.setShown(true);
        ASSERT_NE(compatible.popupFrame(), nullptr);

        for (QWidget *popover : {static_cast<QWidget *>(&arrow), static_cast<QWidget *>(compatible.popupFrame())}) {
            EXPECT_EQ(popover->testAttribute(Qt::WA_TranslucentBackground), compositor);
            const QRegion mask = popover->mask();
            EXPECT_EQ(mask.isEmpty(), compositor);
            if (!compositor) {
                EXPECT_FALSE(mask.contains(QPoint(0, 0)));
                EXPECT_TRUE(mask.contains(popover->rect().center()));
            }
        }
        compatible.setShown(false);
    }
}

// A sheet over the window needs the window to show through its backdrop; without a compositor
// it starts from a picture of the window instead of black.
TEST_F(WindowFallbackTest, ASheetOverTheWindowDrawsOverAPictureOfItWithoutACompositor)
{
    QWidget window;
    ASSERT_TRUE(showGreenWindow(window, QSize(400, 300)));
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "compositor" : "no compositor");
        WindowTranslucency::assumeForTesting(compositor);
        SheetPresenter sheet(QStringLiteral("coverSheet"), &window, [] { return new QWidget; });
        sheet.setCoversWindow(true);
        sheet.setPresented(true);
        QDialog *dialog = sheet.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->testAttribute(Qt::WA_TranslucentBackground), compositor);
        EXPECT_EQ(dialog->geometry(), window.geometry());
        if (!compositor) {
            QImage shot(dialog->size(), QImage::Format_ARGB32);
            shot.fill(Qt::black);
            dialog->render(&shot);
            EXPECT_EQ(shot.pixelColor(10, 10).rgb(), QColor(20, 160, 60).rgb());
        }
        sheet.setPresented(false);
    }
}

// Content that keeps its sheet open when the founder presses Escape.
class RefusingContent : public QFrame, public SheetCloseGuard
{
public:
    RefusingContent()
    {
        setMinimumSize(200, 150);
        auto *layout = new QVBoxLayout(this);
        auto *body = new QWidget(this);
        layout->setContentsMargins(0, 0, 0, 0);
        body->setMinimumSize(300, 200);
        layout->addWidget(body);
    }
    QSize sizeHint() const override { return {400, 300}; }
    bool sheetCloseRequested() override { return false; }
    void sheetClosingFromOutside() override {}
};

// A sheet shown as a card covers the window and dims it, with a compositor or over its picture
// without one; the card stands in the middle at its preferred size, smaller in a small window
// but never below its minimum, and the content still decides about Escape.
TEST_F(WindowFallbackTest, ACardOverTheWindowDimsItAndFitsTheCardToIt)
{
    QWidget window;
    ASSERT_TRUE(showGreenWindow(window, QSize(900, 700)));
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "compositor" : "no compositor");
        WindowTranslucency::assumeForTesting(compositor);
        window.resize(900, 700);
        SheetPresenter sheet(QStringLiteral("cardSheet"), &window, [] { return new RefusingContent; });
        sheet.setCardOverWindow(true);
        sheet.setPresented(true);
        QDialog *dialog = sheet.dialog();
        ASSERT_NE(dialog, nullptr);
        auto *card = dialog->findChild<RefusingContent *>();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->geometry(), window.geometry());
        EXPECT_EQ(card->geometry(), QRect(250, 200, 400, 300));
        if (!compositor) {
            QImage shot(dialog->size(), QImage::Format_ARGB32);
            shot.fill(Qt::white);
            dialog->render(&shot);
            const QColor dimmed = shot.pixelColor(10, 10);
            EXPECT_LT(dimmed.green(), 120) << "the window is dimmed";
            EXPECT_GT(dimmed.green(), 60) << "and shows through";
        }

        window.resize(380, 300);
        ASSERT_TRUE(waitFor([&] { return dialog->size() == window.size(); }));
        EXPECT_EQ(card->size(), QSize(332, 252)) << "the card gives way to a small window";
        window.resize(240, 180);
        ASSERT_TRUE(waitFor([&] { return dialog->size() == window.size(); }));
        EXPECT_EQ(card->size(), QSize(300, 200)) << "but not below what its content needs";

        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(sheet.isPresented()) << "the content keeps it open";
        sheet.setPresented(false);
    }
}

// Without a compositor a floating panel's clear parts would show black and a rounded card's
// half-clear corner pixels dark: the card is drawn square, opaque and with a border, and the
// panel's mask is its rectangle. With a compositor the card keeps its rounded look.
TEST_F(WindowFallbackTest, AFloatingPanelsCardIsSquareWithABorderWithoutACompositor)
{
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "compositor" : "no compositor");
        WindowTranslucency::assumeForTesting(compositor);
        FloatingPanel panel(QSize(300, 200));
        auto *card = new OverlayCard(OverlayCard::Look{Palette::pureWhite(), Qt::transparent, Qt::transparent, 0, 24}, &panel);
        card->setGeometry(20, 20, 260, 160);
        panel.addCard(card);
        panel.present(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        EXPECT_EQ(card->hasPlainEdges(), !compositor);
        const QRegion mask = panel.mask();
        QImage drawn(card->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        card->render(&drawn);
        if (compositor) {
            EXPECT_TRUE(mask.isEmpty());
            EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << "a rounded corner";
        } else {
            EXPECT_EQ(mask, QRegion(card->geometry())) << "the card's rectangle, corners included";
            EXPECT_EQ(drawn.pixelColor(0, 0).rgba(), Palette::silverGray().rgba()) << "an opaque border at the corner";
            EXPECT_EQ(drawn.pixelColor(1, 1).rgba(), Palette::pureWhite().rgba()) << "the fill reaches inside the border";
        }
        panel.withdraw();
    }
}

} // namespace
