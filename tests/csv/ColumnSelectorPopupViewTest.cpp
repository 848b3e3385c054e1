/*
 * Drives a ColumnSelectorPopupView the way a user would: the tests find its child widgets by
 * object name, click them with QTest, and check both the callbacks' results and what the card's
 * selection() reports. makeCard builds the card in its one-column or four-step form and binds its
 * callbacks to the fixture's recorders, which the tests read afterwards. In the four-step form a
 * toggle decides at step 1 whether confirming hands back one column or walks on through four. Two
 * tests need no card: one feeds header lists straight to ColumnSelection, the other paints
 * PrimaryButtonStyle into images and reads pixels back.
 */
#include "support/ConsoleCapture.h"
#include "ui/ButtonText.h"
#include "ui/ColumnSelectorButtons.h"
#include "ui/ColumnSelectorPopupView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records what the card hands back; a card built with or without the four-step handler.
class ColumnSelectorPopupViewTest : public ::testing::Test
{
protected:
    // Only index 1 plainly names profile links, so a fresh card starts with column 1 highlighted.
    // Tests that click other rows rely on these positions.
    const QStringList headers{QStringLiteral("Name"), QStringLiteral("LinkedIn"), QStringLiteral("Connect note"),
                              QStringLiteral("Cold note")};

    // The number of constructor arguments picks the form: without the four-column handler the card
    // is the one-column form. The callbacks capture this, so the card must not outlive the
    // fixture; each test keeps it in a local unique_ptr.
    std::unique_ptr<ColumnSelectorPopupView> makeCard(bool fourStepForm)
    {
        auto select = [this](int column) { selected << column; };
        auto cancel = [this] { ++cancels; };
        std::unique_ptr<ColumnSelectorPopupView> card;
        if (fourStepForm)
            card = std::make_unique<ColumnSelectorPopupView>(
                headers, select, [this](int a, int b, int c, int d) { fourColumns.push_back({a, b, c, d}); }, cancel);
        else
            card = std::make_unique<ColumnSelectorPopupView>(headers, select, cancel);
        // QTest::mouseClick aims at the middle of a widget, so the card needs a real size and must
        // be shown before a row or button is clicked.
        card->resize(650, 550);
        card->show();
        return card;
    }

    template<typename T>
    T *child(QWidget &card, const QString &name)
    {
        // This is EXPECT and not ASSERT because gtest's ASSERT macros work only in functions
        // returning void. The message names the widget that was not found.
        T *found = card.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void click(QWidget &card, const QString &name) { QTest::mouseClick(child<QAbstractButton>(card, name), Qt::LeftButton); }
    // Rows are numbered from 0 like the headers, so columnRow_2 stands for "Connect note".
    void clickRow(QWidget &card, int index) { click(card, QStringLiteral("columnRow_%1").arg(index)); }
    QString title(QWidget &card) { return child<QLabel>(card, QStringLiteral("columnSelectorTitle"))->text(); }
    // Qt reads a single & in a button's text as a mnemonic marker, so the raw text() can differ
    // from what the user sees. ButtonText::shown gives the form to compare with a title such as
    // "Confirm & Skip Research".
    QString confirmTitle(QWidget &card) { return ButtonText::shown(child<QAbstractButton>(card, QStringLiteral("confirmButton"))->text()); }
    // isVisibleTo asks whether the widget would show if the card did, so the answer depends on
    // what the card hid and not on the card's own state.
    bool isShown(QWidget &card, const QString &name) { return child<QWidget>(card, name)->isVisibleTo(&card); }

    // Each call appends an entry, so comparing with a one-element list checks the column and also
    // that the handler ran exactly once. fourColumns works the same way for the four-step handler.
    QList<int> selected;
    std::vector<std::array<int, 4>> fourColumns;
    int cancels = 0;
};

TEST_F(ColumnSelectorPopupViewTest, OneColumnFormHandsBackTheHighlightedRowAndStaysOpen)
{
    // The capture has to start before makeCard, because the line it checks is written while the
    // card appears.
    ConsoleCapture console;
    auto card = makeCard(false);
    EXPECT_TRUE(console.text().contains(
        QStringLiteral("📊 COLUMN SELECTOR: Popup appeared with 4 headers: [\"Name\", \"LinkedIn\", \"Connect note\", \"Cold note\"]")));
    // These widgets exist in the one-column form too and are merely hidden: isShown would report a
    // failure for a name it could not find.
    EXPECT_FALSE(isShown(*card, QStringLiteral("skipResearchToggle")));
    EXPECT_FALSE(isShown(*card, QStringLiteral("columnSelectorStepDots")));
    EXPECT_FALSE(isShown(*card, QStringLiteral("backButton")));
    EXPECT_EQ(title(*card), QStringLiteral("Select LinkedIn URL Column"));
    EXPECT_EQ(card->selection().selectedIndex(), 1) << "the column plainly holding the links is suggested";
    EXPECT_TRUE(child<QAbstractButton>(*card, QStringLiteral("confirmButton"))->isEnabled());

    clickRow(*card, 2);
    clickRow(*card, 1);
    // The second click on row 1 hits a row that is already highlighted. If a tap toggled the
    // highlight, the selection would be empty here and confirming could not hand back 1.
    clickRow(*card, 1);
    EXPECT_EQ(card->selection().selectedIndex(), 1) << "tapping the highlighted row keeps it";
    click(*card, QStringLiteral("confirmButton"));
    EXPECT_EQ(selected, QList<int>{1});
    EXPECT_TRUE(card->isVisible()) << "the presenter closes the card";
    EXPECT_EQ(confirmTitle(*card), QStringLiteral("Confirm"));

    click(*card, QStringLiteral("cancelButton"));
    EXPECT_EQ(cancels, 1);
}

// The chooser suggests the link column only when one header plainly names it.
TEST(ColumnSelectionTest, SuggestsTheOneHeaderThatPlainlyHoldsTheProfileLinks)
{
    // A lone "URL" or "Profile" is enough, and "LinkedIn Profile URL" wins over "Website" and
    // "Link". Two equally vague names, "URL" and "Link", cancel each other out, and a company page
    // does not count as a profile. A first row that is already data still works: the profile
    // address at index 0 is suggested.
    const struct
    {
        QStringList headers;
        std::optional<int> suggested;
    } cases[] = {
        {{"First Name", "Last Name", "URL", "Email Address", "Company"}, 2},
        {{"Name", "LinkedIn"}, 1},
        {{"Name", "Profile", "Note"}, 1},
        {{"Name", "Website", "LinkedIn Profile URL", "Link"}, 2},
        {{"https://www.linkedin.com/in/ada", "Ada Quill", "Hi Ada"}, 0},
        {{"Name", "URL", "Link"}, std::nullopt},
        {{"Name", "Email", "Company"}, std::nullopt},
        {{"LinkedIn Company Page", "Name"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.headers.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(ColumnSelection::suggestedLinkColumn(c.headers), c.suggested);
        // The constructor must start on the same column as the static function suggests, since
        // that is the highlight the user first sees.
        EXPECT_EQ(ColumnSelection(c.headers, true).selectedIndex(), c.suggested);
    }
}

TEST_F(ColumnSelectorPopupViewTest, EmptyHeaderListLeavesOnlyCancel)
{
    selected.clear();
    // Built by hand because makeCard passes the fixture's four headers.
    auto card = std::make_unique<ColumnSelectorPopupView>(QStringList(), [this](int column) { selected << column; }, [this] { ++cancels; });
    card->show();
    EXPECT_FALSE(child<QAbstractButton>(*card, QStringLiteral("confirmButton"))->isEnabled());
    // Uses findChild directly, as the child helper would record a failure for a row that is meant
    // to be absent.
    EXPECT_EQ(card->findChild<QAbstractButton *>(QStringLiteral("columnRow_0")), nullptr);
    click(*card, QStringLiteral("cancelButton"));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(ColumnSelectorPopupViewTest, UntickedSkipBoxBehavesAsTheOneColumnForm)
{
    auto card = makeCard(true);
    EXPECT_TRUE(isShown(*card, QStringLiteral("skipResearchToggle")));
    click(*card, QStringLiteral("skipResearchToggle"));
    // The second click takes the tick off again, so the card has a four-step handler but confirms
    // through the one-column callback.
    click(*card, QStringLiteral("skipResearchToggle"));
    clickRow(*card, 3);
    click(*card, QStringLiteral("confirmButton"));
    EXPECT_EQ(selected, QList<int>{3});
    EXPECT_TRUE(fourColumns.empty());
    EXPECT_EQ(card->selection().currentStep(), 1);
}

TEST_F(ColumnSelectorPopupViewTest, FourStepsGiveOneCallWithTheColumnsInStepOrder)
{
    auto card = makeCard(true);
    click(*card, QStringLiteral("skipResearchToggle"));
    EXPECT_TRUE(isShown(*card, QStringLiteral("columnSelectorStepDots")));
    EXPECT_EQ(confirmTitle(*card), QStringLiteral("Next"));

    const QStringList titles{QStringLiteral("Select LinkedIn URL Column"), QStringLiteral("Select Name Column"),
                             QStringLiteral("Select Connection Request Message Column"), QStringLiteral("Select Cold Outreach Message Column")};
    // Picks are listed in step order: link, name, connection, cold. Column 2 appears twice to show
    // that one column may serve two steps.
    const std::array<int, 4> picks{1, 0, 2, 2};
    ConsoleCapture console;
    for (int step = 1; step <= 4; ++step) {
        EXPECT_EQ(title(*card), titles.at(step - 1));
        // Steps count from 1 and the lists from 0. The empty highlight at step 4 also shows that
        // the pick of step 3, column 2, is not carried over.
        EXPECT_EQ(card->selection().selectedIndex(), step == 1 ? std::optional<int>(1) : std::nullopt)
            << "the link step starts on the suggested column, every other step without a highlight";
        EXPECT_EQ(isShown(*card, QStringLiteral("skipResearchToggle")), step == 1);
        EXPECT_EQ(isShown(*card, QStringLiteral("backButton")), step >= 2);
        EXPECT_EQ(confirmTitle(*card), step == 4 ? QStringLiteral("Confirm & Skip Research") : QStringLiteral("Next"));
        clickRow(*card, picks[step - 1]);
        click(*card, QStringLiteral("confirmButton"));
    }
    // ASSERT stops the test here, because front() on an empty vector is undefined.
    ASSERT_EQ(fourColumns.size(), 1u);
    EXPECT_EQ(fourColumns.front(), picks);
    EXPECT_TRUE(selected.isEmpty());
    // The card stays on the last step after handing back its result; it does not start over.
    EXPECT_EQ(card->selection().currentStep(), 4);
    EXPECT_TRUE(console.text().contains(QStringLiteral("🔍 DEBUG: Selected column indices - LinkedIn: 1, Name: 0, Connection: 2, Cold: 2")));
    EXPECT_TRUE(console.text().contains(
        QStringLiteral("🔍 DEBUG: Column headers - LinkedIn: 'LinkedIn', Name: 'Name', Connection: 'Connect note', Cold: 'Connect note'")));
}

TEST_F(ColumnSelectorPopupViewTest, BackRestoresTheColumnStoredForTheEarlierStep)
{
    auto card = makeCard(true);
    click(*card, QStringLiteral("skipResearchToggle"));
    clickRow(*card, 1);
    click(*card, QStringLiteral("confirmButton"));
    clickRow(*card, 0);
    click(*card, QStringLiteral("confirmButton"));
    // Columns 1 and 0 are now stored for steps 1 and 2, and nothing is picked for step 3. Each
    // press of Back below must bring back the stored column of the step it reaches.
    EXPECT_EQ(card->selection().currentStep(), 3);

    click(*card, QStringLiteral("backButton"));
    EXPECT_EQ(title(*card), QStringLiteral("Select Name Column"));
    EXPECT_EQ(card->selection().selectedIndex(), 0);
    click(*card, QStringLiteral("backButton"));
    EXPECT_EQ(card->selection().currentStep(), 1);
    EXPECT_EQ(card->selection().selectedIndex(), 1);
    EXPECT_TRUE(isShown(*card, QStringLiteral("skipResearchToggle")));
    EXPECT_FALSE(isShown(*card, QStringLiteral("backButton")));

    // The toggle is reachable again at step 1. Turning it off drops the step dots, and the column
    // stored for step 2 plays no part in the result.
    click(*card, QStringLiteral("skipResearchToggle"));
    EXPECT_FALSE(isShown(*card, QStringLiteral("columnSelectorStepDots")));
    click(*card, QStringLiteral("confirmButton"));
    EXPECT_EQ(selected, QList<int>{1}) << "unticked at step 1, the card hands back the link column alone";
}

TEST_F(ColumnSelectorPopupViewTest, PrimaryButtonDimsWhileDisabled)
{
    QImage enabled(120, 40, QImage::Format_ARGB32_Premultiplied);
    // The copy shares its pixels only until one of the images is written to; fill then gives each
    // its own buffer.
    QImage disabled = enabled;
    for (auto [image, isEnabled] : {std::pair{&enabled, true}, std::pair{&disabled, false}}) {
        // Starting from full transparency means the alpha read below comes from the button's
        // painting alone.
        image->fill(Qt::transparent);
        // The painter ends with each round of the loop, so drawing is finished before any pixel is
        // read.
        QPainter painter(image);
        // The empty title keeps letters away from the sampled pixel.
        PrimaryButtonStyle{isEnabled}.paint(painter, QRectF(0, 0, 120, 40), QString());
    }
    // The point (60, 4) is halfway across and just below the top edge, clear of the corners.
    EXPECT_EQ(qAlpha(enabled.pixel(60, 4)), 255);
    // Half of 255 is 127.5, so the disabled button is painted at about 50% opacity; the tolerance
    // of 2 absorbs rounding.
    EXPECT_NEAR(qAlpha(disabled.pixel(60, 4)), 128, 2);
}

} // namespace
