// A double click as the window system delivers it (two presses at one time and place, the second
// followed by a double-click event) on a start button that turns into its Stop, and on the button
// that closes an overlay over another button: the second click does nothing, a later click works.
#include "ui/CardFrame.h"
#include "ui/DoubleClickShield.h"
#include "ui/OverlayHost.h"
#include "ui/PillButton.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class DoubleClickShieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The founder's double click on the middle of the widget, through the window.
    void doubleClick(QWidget *widget)
    {
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
    }

    QWidget window;
};

TEST_F(DoubleClickShieldTest, AStartThatTurnsIntoStopTakesOneClickOfADoubleClick)
{
    struct Case
    {
        const char *name;
        bool guarded;
        int startsAfterDoubleClick;
        int stopsAfterDoubleClick;
    };
    // The unguarded button shows the fault: its double click starts and stops at once.
    for (const Case &c : {Case{"guarded", true, 1, 0}, Case{"unguarded", false, 1, 1}}) {
        SCOPED_TRACE(c.name);
        auto *button = new PillButton(QStringLiteral("Start"), PillButton::primary(), &window);
        button->setGeometry(200, 150, 200, 44);
        button->show();
        if (c.guarded)
            DoubleClickShield::guard(button);
        int starts = 0;
        int stops = 0;
        QObject::connect(button, &QPushButton::clicked, button, [&] {
            const bool start = button->text() == u"Start";
            ++(start ? starts : stops);
            button->setText(start ? QStringLiteral("Stop") : QStringLiteral("Start"));
        });

        doubleClick(button);
        EXPECT_EQ(starts, c.startsAfterDoubleClick);
        EXPECT_EQ(stops, c.stopsAfterDoubleClick);

        // A click of its own, after the double-click time, is the Stop.
        if (c.guarded) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(stops, 1);
            EXPECT_EQ(button->text(), QStringLiteral("Start"));
        }
        delete button;
    }
}

TEST_F(DoubleClickShieldTest, TheClickThatClosesAnOverlayKeepsTheRestOfItsDoubleClickFromWhatIsBehind)
{
    auto *behind = new QPushButton(QStringLiteral("Open an investor"), &window);
    behind->setGeometry(window.rect());
    behind->show();
    int opened = 0;
    QObject::connect(behind, &QPushButton::clicked, behind, [&] { ++opened; });

    OverlayHost overlay(&window);
    auto *card = new CardFrame(nullptr, Qt::white, Qt::gray, 12);
    card->setFixedSize(240, 120);
    auto *column = new QVBoxLayout(card);
    auto *start = new PillButton(QStringLiteral("Start Research"), PillButton::primary(), card);
    column->addWidget(start);
    overlay.setCard(card);
    QObject::connect(start, &QPushButton::clicked, &overlay, [&] { overlay.setPresented(false); });
    overlay.setPresented(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isVisible() && start->width() > 0; }));

    doubleClick(start);
    EXPECT_FALSE(overlay.isPresented());
    EXPECT_EQ(opened, 0) << "the second click fell through to the widget behind the overlay";

    QTest::mouseClick(behind, Qt::LeftButton);
    EXPECT_EQ(opened, 1) << "a click of its own reaches it";
}

} // namespace
