// The block, preview, step, delay and knowledge-base editors offscreen: what they report,
// what a host update keeps, and the character rules of connection requests.
#include "ProfileStoreFixture.h"

#include "features/profile/editors/CardControls.h"
#include "features/profile/editors/CollapsibleMessageGroupView.h"
#include "features/profile/editors/DelayControlView.h"
#include "features/profile/editors/MessageBlockBuilderView.h"
#include "features/profile/editors/MessageBlockView.h"
#include "features/profile/editors/MessagePreviewView.h"
#include "features/profile/editors/QABlockBuilderView.h"
#include "features/profile/editors/QABlockView.h"
#include "features/profile/editors/KeyedCardColumn.h"
#include "features/profile/editors/SequenceStepRow.h"
#include "platform/DelayScale.h"
#include "support/RunTask.h"
#include "ui/ButtonText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Starts from make() so that a test names only the example it cares about.
MessageBlock blockWithExample(const QString &example)
{
    MessageBlock block = MessageBlock::make();
    block.example = example;
    return block;
}

// Takes a string, not a QChar, because an emoji or a letter with a combining mark needs more than
// one QChar.
QString repeated(const QString &character, int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += character;
    return text;
}

} // namespace

TEST(MessageEditorsTest, TypingInABlockKeepsItsCardOpenAndFocusedWhileTheHostEchoesTheList)
{
    MessageBlockBuilderView builder(QStringLiteral("Cold Outreach Structure"), {MessageBlock::make(), MessageBlock::make()}, false);
    builder.show();
    // Keyboard focus is only reported inside the active window, so hasFocus() below depends on
    // this.
    QApplication::setActiveWindow(&builder);
    // The host stores every edit and hands the list back, as the settings window and the
    // campaign screen do.
    QObject::connect(&builder, &MessageBlockBuilderView::blocksEdited, &builder, [&builder](const QList<MessageBlock> &blocks) { builder.setBlocks(blocks); });
    // Each keystroke reaches setBlocks() through the connection above while the card is still
    // handling its own edit. Had the update rebuilt the cards, this pointer would dangle, so a
    // host update has to reuse the card of a block it already shows.
    auto *card = builder.findChildren<MessageBlockView *>().first();
    card->toggleCollapsed();
    auto *instructions = card->findChild<QPlainTextEdit *>(QStringLiteral("blockInstructions"));
    instructions->setFocus();
    QTest::keyClicks(instructions, QStringLiteral("Greet warmly"));
    EXPECT_EQ(builder.blocks().first().instructions, QStringLiteral("Greet warmly"));
    EXPECT_EQ(builder.findChildren<MessageBlockView *>().first(), card) << "the card was kept, not rebuilt";
    EXPECT_FALSE(card->isCollapsed());
    EXPECT_TRUE(instructions->hasFocus());
    // The position is the length of "Greet warmly", 5 + 1 + 6. Writing the echoed text back with
    // setPlainText() would have sent the cursor to the start, and the later letters would have
    // landed in the wrong place.
    EXPECT_EQ(instructions->textCursor().position(), 12);

    // The swap moves the opened card's block from index 0 to index 1, so a card has to be matched
    // by the block's id and not by its position.
    QList<MessageBlock> reordered = builder.blocks();
    reordered.swapItemsAt(0, 1);
    builder.setBlocks(reordered);
    EXPECT_FALSE(card->isCollapsed()) << "a moved card keeps its state";
    // After the swap this id is that of the opened card's own block, so the card is not touched
    // again from here on.
    builder.deleteBlock(reordered.at(1).id);
    EXPECT_EQ(builder.blocks().size(), 1);
}

// The limit depends on the structure's title and counts what a reader sees as one character, not
// QChars. The first half types across the limit; the second shows that another spelling of the
// title has no limit at all.
TEST(MessageEditorsTest, ConnectionRequestExamplesAreCutAtThreeHundredCharactersAsTheUserSeesThem)
{
    const QString family = QStringLiteral("😀");
    MessageBlockBuilderView builder(QStringLiteral("Connection Request Structure"), {MessageBlock::make()}, false);
    builder.show();
    auto *card = builder.findChild<MessageBlockView *>();
    card->toggleCollapsed();
    auto *example = card->findChild<QPlainTextEdit *>(QStringLiteral("blockExample"));
    // One emoji takes two QChars, so this text is 598 QChars long but only 299 characters to the
    // user. A limit based on size() would already have cut it.
    example->setPlainText(repeated(family, 299));
    // setPlainText() leaves the cursor at the start, and the two letters have to arrive at the
    // end.
    example->moveCursor(QTextCursor::End);
    QTest::keyClicks(example, QStringLiteral("ab"));
    // The "a" becomes character 300 and stays; the "b" would be number 301 and is dropped.
    EXPECT_EQ(builder.blocks().first().example, repeated(family, 299) + QStringLiteral("a"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("exampleCounter"))->text(), QStringLiteral("300/300"));

    // Only the case of the title differs from the one above, yet 350 characters pass uncut and the
    // counter stays hidden.
    MessageBlockBuilderView cold(QStringLiteral("connection request structure"), {MessageBlock::make()}, false);
    auto *coldCard = cold.findChild<MessageBlockView *>();
    coldCard->toggleCollapsed();
    coldCard->findChild<QPlainTextEdit *>(QStringLiteral("blockExample"))->setPlainText(repeated(QStringLiteral("x"), 350));
    EXPECT_EQ(cold.blocks().first().example.size(), 350) << "the test is case-sensitive";
    EXPECT_TRUE(coldCard->findChild<QLabel *>(QStringLiteral("exampleCounter"))->isHidden());
}

// Runs each case twice: through the static functions, which hold the joining and counting rules,
// and through a view, whose label and counter have to agree with them.
TEST(MessageEditorsTest, ThePreviewJoinsExamplesByMode)
{
    // The total is counted over the examples as written, before trimming and without separators,
    // so it can differ from the length of the preview.
    struct PreviewCase
    {
        const char *name;
        QStringList examples;
        bool connectionRequest;
        QString preview;
        int total;
    };
    // In "paragraphs", blanks around an example are trimmed and an empty one adds no gap, yet the
    // total is 7 + 0 + 3 = 10. Connection requests are joined by one space instead of a blank
    // line. In the cut case 150 + 1 + 149 fill the 300 characters, so the separator uses up room
    // in the preview although the total of 301 leaves it out. An emoji and an accented e make 2
    // characters, repeated twice 4.
    const QList<PreviewCase> cases{
        {"paragraphs", {QStringLiteral(" Hello\n"), QStringLiteral(""), QStringLiteral("Bye")}, false, QStringLiteral("Hello\n\nBye"), 10},
        {"one line", {QStringLiteral("12345678"), QStringLiteral("abcdef")}, true, QStringLiteral("12345678 abcdef"), 14},
        {"only blanks", {QStringLiteral("   ")}, true, QString(), 3},
        {"cut without a marker", {repeated(QStringLiteral("a"), 150), repeated(QStringLiteral("b"), 151)}, true,
         repeated(QStringLiteral("a"), 150) + QStringLiteral(" ") + repeated(QStringLiteral("b"), 149), 301},
        {"emoji and combining marks count once", {repeated(QStringLiteral("😀e\u0301"), 2)}, true, repeated(QStringLiteral("😀e\u0301"), 2), 4},
        {"inner line breaks stay", {QStringLiteral("a\nb\n")}, false, QStringLiteral("a\nb"), 4},
    };
    for (const PreviewCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QList<MessageBlock> blocks;
        for (const QString &example : testCase.examples)
            blocks.append(blockWithExample(example));
        EXPECT_EQ(MessagePreviewView::combinedPreviewText(blocks, testCase.connectionRequest), testCase.preview);
        EXPECT_EQ(MessagePreviewView::totalCharacters(blocks), testCase.total);
        MessagePreviewView view;
        view.setBlocks(blocks, testCase.connectionRequest);
        const QString shown = view.findChild<QLabel *>(QStringLiteral("previewText"))->text();
        // An empty preview shows the placeholder, as for the example made only of blanks, so the
        // label is never left without text.
        EXPECT_EQ(shown, testCase.preview.isEmpty() ? MessagePreviewView::placeholder : testCase.preview);
        // The view is never shown, so isVisible() would be false for its children whatever the
        // mode; isHidden() tells the label's own state.
        EXPECT_EQ(!view.findChild<QLabel *>(QStringLiteral("previewCounter"))->isHidden(), testCase.connectionRequest);
    }
}

// The delay field takes whole days as typed; text that is no whole number of days keeps the
// number read before it and says so beside the field, rather than becoming another number.
TEST(MessageEditorsTest, TheDelayFieldTakesWholeDaysAndRefusesOtherTextInWords)
{
    struct DelayCase
    {
        const char *name;
        QString typed;
        qint64 value;
        bool refused;
    };
    // The field is read again after each key, which explains the refused cases. "2.5" reports 2 at
    // its first key and keeps it; "12a3" stops at 12, since the 3 cannot make the text a number
    // again; "-4" keeps the 0 reported when the field was emptied. An empty field counts as 0 days
    // and is not refused.
    const QList<DelayCase> cases{
        {"a number", QStringLiteral("12"), 12, false},
        {"leading zeros", QStringLiteral("007"), 7, false},
        {"grouped", QStringLiteral("1,000"), 1000, false},
        {"cleared", QString(), 0, false},
        {"a fraction", QStringLiteral("2.5"), 2, true},
        {"letters inside", QStringLiteral("12a3"), 12, true},
        {"a sign", QStringLiteral("-4"), 0, true},
    };
    for (const DelayCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DelayControlView delay(3);
        delay.show();
        // Starts at the number the view was built with, so a case whose edits were never reported
        // would still read 3 and fail.
        qint64 reported = 3;
        QObject::connect(&delay, &DelayControlView::delayDaysEdited, [&reported](qint64 days) { reported = days; });
        QTest::mouseClick(delay.field(), Qt::LeftButton);
        delay.field()->selectAll();
        // Emptying the field is an edit of its own and reports 0. The "cleared" case rests on this
        // key alone, as no text follows it.
        QTest::keyClick(delay.field(), Qt::Key_Backspace);
        QTest::keyClicks(delay.field(), testCase.typed);
        EXPECT_EQ(reported, testCase.value);
        EXPECT_EQ(delay.field()->text(), testCase.typed) << "the field keeps what was typed";
        EXPECT_EQ(delay.findChild<QLabel *>(QStringLiteral("delayRefusal"))->isVisible(), testCase.refused);
    }
}

// The third constructor argument decides whether the delete button exists at all: without it the
// lookup finds no widget, not a hidden one. The tooltip names what the next click will do, so it
// changes with the collapsed state.
TEST(MessageEditorsTest, AStepCardShowsItsDeleteButtonOnlyWhenAllowedAndFollowsItsTitle)
{
    CollapsibleMessageGroupView fixed(QStringLiteral("Cold Outreach Structure"), {}, false);
    EXPECT_EQ(fixed.findChild<HoverDeleteButton *>(QStringLiteral("deleteStep")), nullptr);
    CollapsibleMessageGroupView step(QStringLiteral("Cold Outreach Structure"), {}, true);
    EXPECT_NE(step.findChild<HoverDeleteButton *>(QStringLiteral("deleteStep")), nullptr);
    auto *arrow = step.findChild<CollapseArrowButton *>(QStringLiteral("stepCollapseArrow"));
    EXPECT_EQ(arrow->toolTip(), QStringLiteral("Click to expand and view message blocks"));
    step.toggleCollapsed();
    EXPECT_EQ(arrow->toolTip(), QStringLiteral("Click to collapse message blocks"));
    QString edited;
    QObject::connect(&step, &CollapsibleMessageGroupView::titleEdited, [&edited](const QString &title) { edited = title; });
    auto *title = step.findChild<QLineEdit *>(QStringLiteral("stepTitle"));
    // The selection makes the first key replace the old title; otherwise the new text would be
    // added to it.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Connection Request v2"));
    EXPECT_EQ(edited, QStringLiteral("Connection Request v2"));
    // No host hands the title back here, so the step passes it to its block editor itself. The
    // "v2" shows that the title need not equal "Connection Request" to count as one.
    EXPECT_TRUE(step.blockEditor()->isConnectionRequest()) << "renaming the step changes how its blocks behave";
}

// Follows one column through a first list, an edit, a host update and a delete. A row reports a
// complete step, so the host can store it without merging, and shows its delay only while another
// step comes after it.
TEST(SequenceStepRowTest, ReportsEachEditAsTheWholeStepAndLeadsOnlyToANextStep)
{
    const OutreachSequenceItem first{QUuid::createUuid(), 0, QStringLiteral("Connection Request"), {blockWithExample(QStringLiteral("Hi"))}, 3};
    const OutreachSequenceItem second{QUuid::createUuid(), 1, QStringLiteral("Follow-up"), {}, 5};
    QList<OutreachSequenceItem> steps{first, second};
    QList<OutreachSequenceItem> edited;
    QList<QUuid> deleted;
    // The factory reads the list by reference when the column needs a new row, so steps must
    // already hold the new content when showSteps() is called.
    KeyedCardColumn column(0, [&](const QUuid &id, qsizetype position) {
        auto *row = new SequenceStepRow(steps.at(position), SequenceStepRow::Spacing{}, &column);
        EXPECT_EQ(row->stepId(), id);
        QObject::connect(row, &SequenceStepRow::stepEdited, [&edited](const OutreachSequenceItem &step) { edited.append(step); });
        QObject::connect(row, &SequenceStepRow::deleteRequested, [&deleted](const QUuid &step) { deleted.append(step); });
        return row;
    });
    SequenceStepRow::showSteps(&column, steps);
    // The column itself is never shown, so visibility is asked relative to it: would the delay row
    // be seen if the column were?
    const auto delayRowOf = [&column](const QUuid &id) { return column.card(id)->findChild<QWidget *>(QStringLiteral("delayRow")); };
    EXPECT_TRUE(delayRowOf(first.id)->isVisibleTo(&column));
    EXPECT_FALSE(delayRowOf(second.id)->isVisibleTo(&column));

    // This pointer is used again after the second showSteps() below, which works only because the
    // column keeps the row of an id it already has.
    NumericInputField *days = column.card(first.id)->findChild<DelayControlView *>()->field();
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("9"));
    ASSERT_FALSE(edited.isEmpty());
    OutreachSequenceItem expected = first;
    expected.delayDays = 9;
    EXPECT_EQ(edited.last(), expected);

    // A host update (here: the title) is what the next edit builds on.
    steps[0] = expected;
    // The row now has to build on "Intro" and 9 days. If it still held the step it was made from,
    // the next edit would report the old title and undo the host's change.
    steps[0].title = QStringLiteral("Intro");
    steps.append(OutreachSequenceItem{QUuid::createUuid(), 2, QStringLiteral("Last"), {}, 2});
    SequenceStepRow::showSteps(&column, steps);
    // The third step gives the second one a successor, so its delay row appears without the row
    // being made anew.
    EXPECT_TRUE(delayRowOf(second.id)->isVisibleTo(&column));
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("4"));
    // Expects the updated title with 4 days, which proves that the edit changed the delay alone.
    expected = steps.at(0);
    expected.delayDays = 4;
    EXPECT_EQ(edited.last(), expected);

    column.card(second.id)->findChild<HoverDeleteButton *>(QStringLiteral("deleteStep"))->click();
    EXPECT_EQ(deleted, QList<QUuid>{second.id});
}

// Adding reports the whole list with the new pair in it and opens only the new card. Deleting
// works by id and leaves the other card in place.
TEST(KnowledgeBaseEditorTest, AnAddedPairOpensAndTakesTheFocusWhileOthersKeepTheirState)
{
    DelayScale::setFactor(0.01);
    const QABlock first{QUuid::createUuid(), QStringLiteral("Pricing"), QStringLiteral("How much?"), QStringLiteral("Free")};
    QABlockBuilderView builder(QStringLiteral("Inbox Knowledge Base"), {first});
    builder.show();
    QApplication::setActiveWindow(&builder);
    QList<QABlock> reported;
    QObject::connect(&builder, &QABlockBuilderView::blocksEdited, [&reported](const QList<QABlock> &blocks) { reported = blocks; });
    auto *firstCard = builder.findChild<QABlockView *>();
    EXPECT_TRUE(firstCard->isCollapsed());
    auto *add = builder.findChild<QPushButton *>(QStringLiteral("addQAItem"));
    // Qt reads a single & in a button's text as the mark of a shortcut key, so the raw text may
    // differ from what the user sees.
    EXPECT_EQ(ButtonText::shown(add->text()), QStringLiteral("Add Q&A Item"));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported.first(), first);
    auto cards = builder.findChildren<QABlockView *>();
    // The order in which findChildren() returns the cards is not relied on: the added card is the
    // one that is not the first card.
    QABlockView *added = cards.first() == firstCard ? cards.last() : cards.first();
    EXPECT_FALSE(added->isCollapsed());
    EXPECT_TRUE(firstCard->isCollapsed());
    auto *title = added->findChild<QLineEdit *>(QStringLiteral("qaTitle"));
    // The focus may arrive only after the click has returned, so the test waits for it instead of
    // checking at once. It also needs the window made active above.
    EXPECT_TRUE(waitFor([title] { return title->hasFocus(); }, std::chrono::seconds(2)));
    builder.deleteBlock(first.id);
    ASSERT_EQ(reported.size(), 1);
    // The id is read from the added card after the other was deleted, so card and list must name
    // the same pair.
    EXPECT_EQ(reported.first().id, added->block().id);
    DelayScale::setFactor(1.0);
}

// The card keeps its own copy of the pair: no host answers the edits here, yet the last one
// carries the changes to all three fields.
TEST(KnowledgeBaseEditorTest, APairCardReportsWhatIsTypedAndDeletesThePairItShows)
{
    const QABlock pricing{QUuid::createUuid(), QStringLiteral("Pricing"), QStringLiteral("How much?"), QStringLiteral("Free")};
    QABlockView card(pricing, false);
    card.show();
    QList<QABlock> edits;
    QList<QUuid> deleted;
    QObject::connect(&card, &QABlockView::blockEdited, [&edits](const QABlock &block) { edits.append(block); });
    QObject::connect(&card, &QABlockView::deleteRequested, [&deleted](const QUuid &id) { deleted.append(id); });
    QTest::mouseClick(card.findChild<CollapseArrowButton *>(QStringLiteral("collapseArrow")), Qt::LeftButton);
    EXPECT_FALSE(card.isCollapsed());

    // A line edit filled by code has its cursor at the end, so this text is appended. The two
    // plain text fields below start with the cursor at the beginning and have to be moved first.
    QTest::keyClicks(card.findChild<QLineEdit *>(QStringLiteral("qaTitle")), QStringLiteral(" plans"));
    auto *question = card.findChild<QPlainTextEdit *>(QStringLiteral("qaQuestion"));
    question->moveCursor(QTextCursor::End);
    QTest::keyClicks(question, QStringLiteral(" Monthly?"));
    auto *answer = card.findChild<QPlainTextEdit *>(QStringLiteral("qaAnswer"));
    answer->moveCursor(QTextCursor::End);
    QTest::keyClicks(answer, QStringLiteral(" for now"));
    ASSERT_FALSE(edits.isEmpty());
    EXPECT_EQ(edits.last(), (QABlock{pricing.id, QStringLiteral("Pricing plans"), QStringLiteral("How much? Monthly?"), QStringLiteral("Free for now")}));

    // The host shows another pair in the same card: shown, not reported, and deleting names it.
    const qsizetype reported = edits.size();
    const QABlock runway{QUuid::createUuid(), QStringLiteral("Runway"), QStringLiteral("How long?"), QStringLiteral("18 months")};
    card.setBlock(runway);
    EXPECT_EQ(card.findChild<QLineEdit *>(QStringLiteral("qaTitle"))->text(), QStringLiteral("Runway"));
    EXPECT_EQ(answer->toPlainText(), QStringLiteral("18 months"));
    // Filling the fields from setBlock() must not count as typing. Otherwise a host that answers
    // edits with setBlock() would be told of its own update.
    EXPECT_EQ(edits.size(), reported);
    QTest::mouseClick(card.findChild<HoverDeleteButton *>(QStringLiteral("deletePair")), Qt::LeftButton);
    // One click gives one request, and it carries the id of the pair shown now, not of the one the
    // card was built with.
    EXPECT_EQ(deleted, QList<QUuid>{runway.id});
}

TEST(MessageEditorsTest, TypingABlocksTypeIsReportedAsTheWholeBlock)
{
    // The instructions are set beforehand so that the test notices if typing a type replaced the
    // block with one holding only the type.
    MessageBlock greeting = MessageBlock::make();
    greeting.instructions = QStringLiteral("Greet");
    MessageBlockBuilderView builder(QStringLiteral("Cold Outreach Structure"), {greeting}, false);
    builder.show();
    // The card is left collapsed, so the type has to be editable without opening it.
    QTest::keyClicks(builder.findChild<QLineEdit *>(QStringLiteral("blockType")), QStringLiteral("Greeting"));
    ASSERT_EQ(builder.blocks().size(), 1);
    EXPECT_EQ(builder.blocks().first().type, QStringLiteral("Greeting"));
    EXPECT_EQ(builder.blocks().first().instructions, QStringLiteral("Greet"));
}

namespace {

// Gives the test below a suite name of its own while it uses load(), save() and storedOrders()
// from the store fixture.
class SettingsShapedHostTest : public ProfileStoreFixture
{
};

} // namespace

// A second store with the editors, the way the settings window hosts them: pages bind the
// editors to the store, and the window saves when it closes.
TEST_F(SettingsShapedHostTest, EditorsBoundToASecondStoreSaveWhatTheyEdit)
{
    // Loaded first and left open, so the save below happens while another store holds the same
    // profile.
    ProfileViewModel campaignStore;
    load(campaignStore);
    ProfileViewModel settingsStore;
    load(settingsStore);
    ASSERT_GE(settingsStore.outreachSequenceItems().size(), 2);

    QABlockBuilderView knowledgeBase(QStringLiteral("Inbox Knowledge Base"), settingsStore.knowledgeBaseQABlocks());
    QObject::connect(&knowledgeBase, &QABlockBuilderView::blocksEdited, &settingsStore, &ProfileViewModel::setKnowledgeBaseQABlocks);
    // A copy taken before the edit; its block count is the old one that the reloaded step is
    // compared with.
    const OutreachSequenceItem step = settingsStore.outreachSequenceItems().at(1);
    SequenceStepRow stepRow(step, SequenceStepRow::Spacing{});
    QObject::connect(&stepRow, &SequenceStepRow::stepEdited, &settingsStore, &ProfileViewModel::updateSequenceStep);
    knowledgeBase.addBlock();
    // The new block lies two levels down: it has to pass from the block editor through the group
    // to the row, which reports the whole step, before the store learns of it.
    stepRow.findChild<CollapsibleMessageGroupView *>()->blockEditor()->addBlock();
    EXPECT_TRUE(settingsStore.hasUnsavedChanges());
    ASSERT_TRUE(save(settingsStore));

    // A fresh store can only know what was saved, so it proves more than asking settingsStore
    // again.
    ProfileViewModel reloaded;
    load(reloaded);
    EXPECT_EQ(reloaded.knowledgeBaseQABlocks().size(), 1);
    EXPECT_EQ(reloaded.outreachSequenceItems().at(1).blocks.size(), step.blocks.size() + 1);
    // Saving the changed step must neither add a second record for it nor move it: the two steps
    // keep orders 0 and 1.
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1}));
}
