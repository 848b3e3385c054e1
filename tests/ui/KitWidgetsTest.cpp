#include "RenderShots.h"
#include "support/LocalHttpServer.h"
#include "models/Palette.h"
#include "support/RunTask.h"
#include "ui/AnimationClock.h"
#include "ui/ArrowPopover.h"
#include "ui/AsyncImage.h"
#include "ui/ButtonText.h"
#include "ui/FlowLayout.h"
#include "ui/LoadingIndicators.h"
#include "ui/OverlayHost.h"
#include "ui/PillButton.h"
#include "ui/SegmentedControl.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

bool kitColorNear(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(ToggleSwitchTest, ClickTurnsItOnAndTintsTheTrack)
{
    ToggleSwitch toggle;
    toggle.show();
    QImage off = renderWidget(&toggle);
    EXPECT_TRUE(kitColorNear(off.pixelColor(33, 11), Palette::coolGray())) << "grey track right of the knob";
    EXPECT_TRUE(kitColorNear(off.pixelColor(11, 11), Palette::pureWhite())) << "knob at the left";
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    ASSERT_TRUE(waitFor([&] { return toggle.knobPosition() == 1.0; }));
    const QImage on = renderWidget(&toggle);
    EXPECT_TRUE(kitColorNear(on.pixelColor(5, 11), Palette::accentOrange())) << "track is the tint";
    EXPECT_TRUE(kitColorNear(on.pixelColor(27, 11), Palette::pureWhite())) << "knob sits at the right";
    saveShot(&toggle, QStringLiteral("kit_toggle_on"));
}

TEST(SegmentedControlTest, ClickAndArrowKeysChooseASegment)
{
    SegmentedControl control({QStringLiteral("Draft"), QStringLiteral("Scheduled"), QStringLiteral("Sent")});
    control.resize(control.sizeHint());
    control.show();
    QSignalSpy spy(&control, &SegmentedControl::currentIndexChanged);
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
    EXPECT_EQ(control.currentIndex(), 2);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.currentIndex(), 1);
    QTest::keyClick(&control, Qt::Key_Left);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_EQ(spy.count(), 3);
    const QImage image = renderWidget(&control);
    EXPECT_TRUE(kitColorNear(image.pixelColor(control.segmentRect(0).left() + 4, control.height() / 2), Palette::pureWhite()));
    EXPECT_TRUE(kitColorNear(image.pixelColor(control.segmentRect(2).left() + 4, control.height() / 2), Palette::lightGray()));
    saveShot(&control, QStringLiteral("kit_segmented"));
}

TEST(PillButtonTest, DrawsItsFillAndFadesWhenDisabled)
{
    PillButton button(QStringLiteral("Copy for AI"), PillButton::small());
    button.setIconName(QStringLiteral("doc.on.doc"));
    button.resize(button.sizeHint());
    button.show();
    EXPECT_EQ(button.height(), 26);
    const QImage enabled = renderWidget(&button);
    EXPECT_TRUE(kitColorNear(enabled.pixelColor(button.width() / 2, 2), Palette::accentOrange()));
    EXPECT_FALSE(kitColorNear(enabled.pixelColor(0, 0), Palette::accentOrange(), 40)) << "fully rounded ends";
    saveShot(&button, QStringLiteral("kit_pill"));
    button.setEnabled(false);
    const QImage disabled = renderWidget(&button);
    EXPECT_FALSE(kitColorNear(disabled.pixelColor(button.width() / 2, 2), Palette::accentOrange(), 4));
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ButtonTextTest, ALiteralTextShowsEveryAmpersandAndMarksNoMnemonic)
{
    for (const QString &text : {QStringLiteral("Add Q&A Item"), QStringLiteral("R&&D & Sales &"), QStringLiteral("Next")}) {
        EXPECT_EQ(ButtonText::shown(ButtonText::literal(text)), text);
        EXPECT_TRUE(QKeySequence::mnemonic(ButtonText::literal(text)).isEmpty()) << text.toStdString();
    }
    EXPECT_EQ(ButtonText::shown(QStringLiteral("&Quit")), QStringLiteral("Quit"));
    EXPECT_EQ(QKeySequence::mnemonic(QStringLiteral("Add Q&A Item")), QKeySequence(Qt::ALT | Qt::Key_A));
}

TEST(LoadingIndicatorsTest, AllMoveWithTheSharedClock)
{
    EXPECT_DOUBLE_EQ(Spinner::angleAt(0), 0.0);
    EXPECT_DOUBLE_EQ(Spinner::angleAt(250), 90.0);
    EXPECT_DOUBLE_EQ(Spinner::angleAt(1250), 90.0);
    EXPECT_DOUBLE_EQ(PulseView::phaseAt(750), 0.5);

    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *spinner = new Spinner(&row, 30);
    auto *pulse = new PulseView(&row, 12);
    auto *skeleton = new SkeletonView(&row);
    skeleton->setFixedSize(160, 14);
    layout->addWidget(spinner);
    layout->addWidget(pulse);
    layout->addWidget(skeleton);
    EXPECT_FALSE(AnimationClock::shared().isRunning());
    row.show();
    EXPECT_TRUE(AnimationClock::shared().isRunning()) << "ticks while an indicator is visible";

    AnimationClock::shared().setFixedElapsedForTesting(0);
    const QImage atStart = spinner->grab().toImage();
    AnimationClock::shared().setFixedElapsedForTesting(500);
    const QImage halfWay = spinner->grab().toImage();
    EXPECT_NE(atStart, halfWay) << "the arc moved";
    const QColor arcAtStart = atStart.pixelColor(29, 15);
    EXPECT_TRUE(kitColorNear(arcAtStart, Palette::accentOrange(), 30)) << "arc starts at three o'clock";
    saveShot(&row, QStringLiteral("kit_indicators"));
    AnimationClock::shared().setFixedElapsedForTesting(std::nullopt);

    row.hide();
    EXPECT_FALSE(AnimationClock::shared().isRunning()) << "stops when nobody watches";
}

// Skeleton bars pulse (out and back, one second each way); the shimmer band sweeps one way and
// starts again from the left after each 1.5 s pass.
TEST(LoadingIndicatorsTest, BarsPulseAndTheShimmerSweepsOneWay)
{
    struct Case
    {
        qint64 ms;
        double opacity;
        double offset;
    };
    const Case cases[] = {
        {0, 1.0, -200.0}, {500, 0.75, -200.0 + 400.0 / 3}, {750, 0.625, 0.0}, {1000, 0.5, -200.0 + 800.0 / 3},
        {1500, 0.75, -200.0}, {2000, 1.0, -200.0 + 400.0 / 3}, {3000, 0.5, -200.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(PulsingBar::opacityAt(c.ms), c.opacity) << c.ms;
        EXPECT_NEAR(ShimmerBand::offsetAt(c.ms), c.offset, 1e-9) << c.ms;
    }

    // The band covers the surface it lies on, follows its size and lets clicks through.
    QPushButton button(QStringLiteral("Stop Processing"));
    button.resize(160, 36);
    auto *band = new ShimmerBand(&button, 18);
    button.show();
    EXPECT_EQ(band->geometry(), button.rect());
    button.resize(200, 36);
    EXPECT_EQ(band->geometry(), button.rect());
    EXPECT_TRUE(band->testAttribute(Qt::WA_TransparentForMouseEvents));
    AnimationClock::shared().setFixedElapsedForTesting(750);
    QImage centred(band->size(), QImage::Format_ARGB32_Premultiplied);
    centred.fill(Qt::transparent);
    band->render(&centred, QPoint(), QRegion(), QWidget::RenderFlags());
    AnimationClock::shared().setFixedElapsedForTesting(std::nullopt);
    EXPECT_GT(centred.pixelColor(100, 18).alpha(), 200) << "the band's middle crosses the centre halfway through a pass";
    EXPECT_EQ(centred.pixelColor(2, 2).alpha(), 0) << "clipped to the rounded corners";
}

TEST(FlowLayoutTest, WrapsItemsOntoNewLines)
{
    QWidget container;
    auto *flow = new FlowLayout(&container, 8, 6);
    QList<QLabel *> chips;
    for (int i = 0; i < 5; ++i) {
        auto *chip = new QLabel(QStringLiteral("chip"));
        chip->setFixedSize(60, 20);
        flow->addWidget(chip);
        chips.append(chip);
    }
    container.resize(200, flow->heightForWidth(200));
    container.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chips[0]->geometry(), QRect(0, 0, 60, 20));
    EXPECT_EQ(chips[2]->geometry(), QRect(136, 0, 60, 20));
    EXPECT_EQ(chips[3]->geometry(), QRect(0, 26, 60, 20));
    EXPECT_EQ(flow->heightForWidth(200), 46);
    EXPECT_EQ(flow->heightForWidth(1000), 20);
}

QByteArray redSquarePng()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(AsyncImageTest, LoadsOverHttpCachesAndClipsToACircle)
{
    AsyncImage::clearCache();
    LocalHttpServer server([](const RecordedRequest &request) -> CannedResponse {
        if (request.path == "/photo.png")
            return {200, redSquarePng(), "image/png"};
        return {404, "missing", "text/plain"};
    });
    AsyncImage image(nullptr, 40, true);
    image.show();
    image.setUrl(server.url(QStringLiteral("/photo.png")));
    EXPECT_EQ(image.state(), AsyncImage::State::Loading);
    ASSERT_TRUE(waitFor([&] { return image.state() == AsyncImage::State::Loaded; }));
    const QImage shown = renderWidget(&image);
    EXPECT_TRUE(kitColorNear(shown.pixelColor(20, 20), Qt::red));
    EXPECT_FALSE(kitColorNear(shown.pixelColor(1, 1), Qt::red, 60)) << "corners are clipped away";
    saveShot(&image, QStringLiteral("kit_async_image"));

    AsyncImage second(nullptr, 40, true);
    second.setUrl(server.url(QStringLiteral("/photo.png")));
    EXPECT_EQ(second.state(), AsyncImage::State::Loaded) << "served from the cache";
    EXPECT_EQ(server.requests().size(), 1);

    second.setUrl(server.url(QStringLiteral("/missing.png")));
    ASSERT_TRUE(waitFor([&] { return second.state() == AsyncImage::State::Failed; }));
    second.setUrl(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(second.state(), AsyncImage::State::Failed);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(AsyncImageTest, ALoadReplacedByANewerAddressNeverShows)
{
    AsyncImage::clearCache();
    LocalHttpServer server([](const RecordedRequest &) { return CannedResponse{200, redSquarePng(), "image/png"}; });
    AsyncImage image(nullptr, 40, false);
    image.setUrl(server.url(QStringLiteral("/first.png")));
    image.setUrl(QUrl());
    EXPECT_EQ(image.state(), AsyncImage::State::Empty);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(image.state(), AsyncImage::State::Empty);
}

TEST(OverlayHostTest, BackdropClickClosesOnlyWhenAllowed)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    OverlayHost overlay(&window);
    auto *card = new QLabel(QStringLiteral("Card"));
    card->setFixedSize(200, 100);
    overlay.setCard(card);
    overlay.setClosesOnBackdropClick(false);
    overlay.setPresented(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay.geometry(), window.rect());
    QSignalSpy backdrop(&overlay, &OverlayHost::backdropClicked);
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(overlay.isPresented());
    EXPECT_EQ(backdrop.count(), 1);

    overlay.setClosesOnBackdropClick(true);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(overlay.isPresented()) << "a click on the card is not a backdrop click";
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(overlay.isPresented());
    EXPECT_FALSE(overlay.isVisible());

    window.resize(800, 500);
    overlay.setPresented(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay.geometry(), QRect(0, 0, 800, 500));
    const QImage shot = renderWidget(&window);
    EXPECT_LT(shot.pixelColor(5, 5).lightness(), renderWidget(card).pixelColor(5, 5).lightness());
}

TEST(ArrowPopoverTest, PointsAtItsAnchorAndClosesOnEscape)
{
    QWidget window;
    window.resize(500, 400);
    auto *anchor = new QLabel(QStringLiteral("Filter"), &window);
    anchor->setGeometry(200, 40, 80, 24);
    window.show();
    ArrowPopover popover(&window);
    auto *content = new QLabel(QStringLiteral("Location\nIndustry\nInvestor type"));
    popover.setContentWidget(content);
    QSignalSpy closed(&popover, &ArrowPopover::closed);
    popover.showFor(anchor);
    ASSERT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.arrowEdge(), ArrowPopover::ArrowEdge::Top);
    const int tipGlobalX = popover.mapToGlobal(QPoint(popover.arrowTipX(), 0)).x();
    EXPECT_EQ(tipGlobalX, anchor->mapToGlobal(anchor->rect().center()).x());
    EXPECT_GE(popover.geometry().top(), anchor->mapToGlobal(QPoint(0, anchor->height())).y() - 6);
    const QImage image = renderWidget(&popover);
    EXPECT_EQ(image.pixelColor(popover.arrowTipX(), 6 + ArrowPopover::arrowHeight + 4).rgb(), Palette::pureWhite().rgb());
    saveShot(&popover, QStringLiteral("kit_popover"));
    QTest::keyClick(&popover, Qt::Key_Escape);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
