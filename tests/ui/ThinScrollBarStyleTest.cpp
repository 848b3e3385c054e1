// The application's scroll bars: thin, shown only when the content is longer than its area, no
// arrow buttons at the ends (a click at the end pages, a drag on the thumb scrolls).
#include "ui/ThinScrollBarStyle.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ThinScrollBarStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousStyle = QApplication::style()->name();
        QApplication::setStyle(new ThinScrollBarStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        m_content = new QWidget;
        m_area.resize(300, 200);
        m_area.setWidgetResizable(true);
        m_area.setWidget(m_content);
        m_area.show();
    }

    void TearDown() override { QApplication::setStyle(QStyleFactory::create(m_previousStyle)); }

    // Gives the content the size and lets the area lay out its bars.
    void setContentSize(const QSize &size)
    {
        m_content->setMinimumSize(size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }

    QString m_previousStyle;
    QScrollArea m_area;
    QWidget *m_content = nullptr;
};

TEST_F(ThinScrollBarStyleTest, ABarShowsOnlyWhileItsDirectionScrollsAndIsThin)
{
    setContentSize({100, 100});
    EXPECT_FALSE(m_area.verticalScrollBar()->isVisible());
    EXPECT_FALSE(m_area.horizontalScrollBar()->isVisible());

    setContentSize({100, 1000});
    EXPECT_TRUE(m_area.verticalScrollBar()->isVisible());
    EXPECT_FALSE(m_area.horizontalScrollBar()->isVisible());
    EXPECT_EQ(m_area.verticalScrollBar()->width(), ThinScrollBarStyle::thickness);

    setContentSize({1000, 100});
    EXPECT_TRUE(m_area.horizontalScrollBar()->isVisible());
    EXPECT_EQ(m_area.horizontalScrollBar()->height(), ThinScrollBarStyle::thickness);
}

TEST_F(ThinScrollBarStyleTest, TheEndsPageInsteadOfSteppingAndTheThumbDrags)
{
    setContentSize({100, 1000});
    QScrollBar *bar = m_area.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QPoint lowestPoint(bar->width() / 2, bar->height() - 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, lowestPoint);
    EXPECT_EQ(bar->value(), bar->pageStep()) << "no arrow button at the end: the click pages down";

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 1));
    EXPECT_EQ(bar->value(), 0) << "nor at the top";

    const int thumbLength = bar->height() * bar->pageStep() / (bar->maximum() + bar->pageStep());
    const QPoint onThumb(bar->width() / 2, thumbLength / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, onThumb);
    QTest::mouseMove(bar, onThumb + QPoint(0, 60));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, onThumb + QPoint(0, 60));
    EXPECT_GT(bar->value(), 0) << "dragging the thumb scrolls";
    EXPECT_LT(bar->value(), bar->maximum());
}

// A scroll area made see-through by its style sheet keeps this style's bars: the sheet's rule
// reaches the viewport and the content, never the bars, which it would otherwise draw itself.
TEST_F(ThinScrollBarStyleTest, AClearedScrollAreaKeepsTheThinBars)
{
    m_area.setStyleSheet(ThinScrollBarStyle::clearScrollAreaStyleSheet());
    setContentSize({100, 1000});
    QScrollBar *bar = m_area.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), ThinScrollBarStyle::thickness);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2));
    EXPECT_EQ(bar->value(), bar->pageStep()) << "no arrow button at the end: the click pages down";
}

} // namespace
