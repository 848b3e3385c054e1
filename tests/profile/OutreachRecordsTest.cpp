/*
 * Checks how outreach texts, sequence rows and profile numbers move between their stored form and
 * the values in memory. Block lists and question-and-answer pairs go through an encoder and back.
 * A strict reader only reports whether a text is a proper list, while the decoder turns an
 * unreadable one into a single legacy block and prints a warning. Sequence rows and typed numbers
 * are refused when a required value is broken, not filled with a guess. Where a warning matters, a
 * ConsoleCapture has to exist before the call that may print it, and what it holds adds up until
 * it goes out of scope.
 */
#include "services/profile/EditableProfile.h"
#include "services/profile/OutreachRecords.h"
#include "services/profile/ProfileCopy.h"
#include "support/ConsoleCapture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Upper case without braces, the form the encoder writes. The cases put it in place of %1, and one
// of them lowers it first.
const QString blockId = QStringLiteral("2B08D714-2AC5-4D02-83C7-1B29F8DB4AD0");

struct BlockListCase
{
    const char *name;
    QString text;
    // Chooses between two sets of expectations: the block as written without a warning, or one
    // legacy block with a warning.
    bool readable;
};

} // namespace

TEST(OutreachRecordsTest, BlockListTextRoundTripsWithUpperCaseIdsAndEveryField)
{
    // The quotes and the line break in the instructions need escaping in JSON. Because the break
    // is written as a backslash and an n, the encoded text can be searched for a raw line break to
    // prove that it is compact.
    const QList<MessageBlock> blocks{MessageBlock{QUuid::createUuid(), QStringLiteral("Greeting"), QStringLiteral("Say \"hi\"\n"), QStringLiteral("Hi [First Name],")},
                                     MessageBlock::make()};
    const QString text = encodeMessageBlocks(blocks);
    EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << "written compactly";
    // QUuid writes its digits in lower case, so the expected id has to be raised before the
    // search.
    EXPECT_TRUE(text.contains(blocks.first().id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(decodeMessageBlocks(text), blocks);
    EXPECT_EQ(encodeMessageBlocks({}), QStringLiteral("[]"));
    EXPECT_TRUE(decodeMessageBlocks(QStringLiteral("[]")).isEmpty());
}

TEST(OutreachRecordsTest, BlockListReadingIsStrictAboutEachElement)
{
    // The accepted cases show what is tolerated: extra keys, any key order and either letter case
    // of the id. A missing key, a braced id, a number in place of a text or a key in another
    // letter case makes the whole list unreadable.
    const QList<BlockListCase> cases{
        {"all four keys", QStringLiteral(R"([{"id":"%1","type":"t","instructions":"i","example":"e"}])").arg(blockId), true},
        {"extra key and other order", QStringLiteral(R"([{"example":"e","extra":1,"instructions":"i","type":"t","id":"%1"}])").arg(blockId), true},
        {"lower-case id", QStringLiteral(R"([{"id":"%1","type":"t","instructions":"i","example":"e"}])").arg(blockId.toLower()), true},
        {"missing example", QStringLiteral(R"([{"id":"%1","type":"t","instructions":"i"}])").arg(blockId), false},
        {"bad id", QStringLiteral(R"([{"id":"not-a-uuid","type":"t","instructions":"i","example":"e"}])"), false},
        {"braced id", QStringLiteral(R"([{"id":"{%1}","type":"t","instructions":"i","example":"e"}])").arg(blockId), false},
        {"number for a text", QStringLiteral(R"([{"id":"%1","type":2,"instructions":"i","example":"e"}])").arg(blockId), false},
        {"key in another case", QStringLiteral(R"([{"ID":"%1","type":"t","instructions":"i","example":"e"}])").arg(blockId), false},
        {"prose", QStringLiteral("Hi there, nice to meet you"), false},
        {"object instead of array", QStringLiteral(R"({"id":"%1"})").arg(blockId), false},
    };
    for (const BlockListCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(OutreachText::readBlockList(testCase.text).ok(), testCase.readable);
        // Made anew for each case, so that the warning of one refused text is not counted for the
        // next.
        ConsoleCapture console;
        const QList<MessageBlock> blocks = decodeMessageBlocks(testCase.text);
        // Even a refused text gives exactly one block. The check is fatal because first() must not
        // be called on an empty list.
        ASSERT_EQ(blocks.size(), 1);
        if (testCase.readable) {
            // Compared as a QUuid and not as text, so the lower-case case matches the same id.
            EXPECT_EQ(blocks.first().id, QUuid::fromString(blockId));
            EXPECT_TRUE(console.text().isEmpty());
        } else {
            EXPECT_EQ(blocks.first().type, QStringLiteral("Legacy Text"));
            // The whole text moves into the instructions unchanged, even when it is nearly valid
            // JSON, so nothing the founder had stored is lost.
            EXPECT_EQ(blocks.first().instructions, testCase.text);
            EXPECT_TRUE(blocks.first().example.isEmpty());
            EXPECT_TRUE(console.text().contains(QStringLiteral("⚠️ Failed to decode message blocks: ")));
            EXPECT_TRUE(console.text().contains(QStringLiteral("Attempting to treat as legacy text block.")));
        }
    }
}

TEST(OutreachRecordsTest, AbsentOrEmptyTemplatesGiveNoBlocksSilentlyAndProseGivesFreshLegacyBlocks)
{
    ConsoleCapture console;
    EXPECT_TRUE(decodeMessageBlocks(std::nullopt).isEmpty());
    // A column that is present but holds an empty text counts as no template, just like an absent
    // one, and does not become an empty legacy block.
    EXPECT_TRUE(decodeMessageBlocks(QString()).isEmpty());
    EXPECT_TRUE(console.text().isEmpty());
    const QString prose = QStringLiteral("Hi {{name}}, let's connect");
    // Two decodings of one text differ only through the id made in each call, so a caller that
    // needs a steady id has to keep the decoded list instead of decoding again.
    EXPECT_NE(decodeMessageBlocks(prose), decodeMessageBlocks(prose)) << "each legacy block gets its own id";
}

TEST(OutreachRecordsTest, KnowledgeBaseReadsAbsentSilentlyAndUnreadableWithAWarning)
{
    const QList<QABlock> pairs{QABlock{QUuid::createUuid(), QStringLiteral("Pricing"), QStringLiteral("How much?"), QStringLiteral("Free")}};
    EXPECT_EQ(OutreachText::knowledgeBaseFromColumn(OutreachText::writeKnowledgeBase(pairs)), pairs);
    EXPECT_EQ(OutreachText::writeKnowledgeBase({}), QStringLiteral("[]"));
    ConsoleCapture console;
    EXPECT_TRUE(OutreachText::knowledgeBaseFromColumn(std::nullopt).isEmpty());
    EXPECT_TRUE(console.text().isEmpty());
    // Unlike a template, an empty knowledge base text is unreadable and warns. The silent absent
    // case has to be checked first, since the capture keeps everything printed since it was made.
    EXPECT_TRUE(OutreachText::knowledgeBaseFromColumn(QString()).isEmpty());
    EXPECT_TRUE(console.text().contains(QStringLiteral("⚠️ Failed to decode knowledge_base_qa: ")));
}

TEST(OutreachRecordsTest, StepsCompareEveryFieldAndSortStably)
{
    const MessageBlock first = MessageBlock::make();
    const MessageBlock second = MessageBlock::make();
    const OutreachSequenceItem step{QUuid::createUuid(), 0, QStringLiteral("Step"), {first, second}, 3};
    OutreachSequenceItem swapped = step;
    // The same two blocks in the other order make a different step, because their order is part of
    // the message.
    swapped.blocks = {second, first};
    OutreachSequenceItem delayed = step;
    delayed.delayDays = 4;
    EXPECT_NE(step, swapped);
    EXPECT_NE(step, delayed);
    OutreachSequenceItem composed = step;
    // One title holds é as the single character U+00E9, the other as e followed by the combining
    // accent U+0301. Plain QString comparison would call them different.
    composed.title = QStringLiteral("Caf\u00e9");
    OutreachSequenceItem decomposed = step;
    decomposed.title = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(composed, decomposed) << "canonically equivalent texts are equal";
    // Equal steps must have equal hashes, or a QHash or QSet would keep both as separate keys.
    EXPECT_EQ(qHash(composed), qHash(decomposed));

    QList<OutreachSequenceItem> items;
    // Two steps share order 1. Their ids are random, so the expected b1 before b2 can only come
    // from keeping the order in which they were added.
    for (const auto &[order, title] : QList<std::pair<qint64, QString>>{{2, "c"}, {0, "a"}, {1, "b1"}, {1, "b2"}})
        items.append(OutreachSequenceItem{QUuid::createUuid(), order, title, {}, 3});
    OutreachText::sortSequence(items);
    QStringList titles;
    for (const OutreachSequenceItem &item : items)
        titles << item.title;
    EXPECT_EQ(titles, (QStringList{"a", "b1", "b2", "c"}));
}

TEST(OutreachRecordsTest, SequenceRowsReadOptionalColumnsAsAbsentAndRefuseBrokenRequiredOnes)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Builds a row with the required columns. The extra text brings its own leading comma and
    // lands just before the closing brace; an empty one leaves a row with neither optional column.
    const auto row = [&](const QString &extra) {
        return QJsonDocument::fromJson(QStringLiteral(R"({"id":"%1","user_id":"%1","sequence_order":2,"message_title":"T"%2})").arg(id, extra).toUtf8()).object();
    };
    const Decoded<OutreachSequenceItemDB> nulls = OutreachSequenceItemDB::fromJson(row(QStringLiteral(R"(,"message_blocks":null,"delay_days":null)")));
    ASSERT_TRUE(nulls.ok());
    EXPECT_FALSE(nulls->messageBlocks.has_value());
    EXPECT_FALSE(nulls->delayDays.has_value());
    EXPECT_EQ(nulls->sequenceOrder, 2);
    const Decoded<OutreachSequenceItemDB> full = OutreachSequenceItemDB::fromJson(row(QStringLiteral(R"(,"message_blocks":"[]","delay_days":7)")));
    ASSERT_TRUE(full.ok());
    // Reads the row again from its own JSON, which shows that the delay of 7 survives writing as
    // well as reading.
    EXPECT_EQ(OutreachSequenceItemDB::fromJson(full->toJson())->delayDays, 7);
    QJsonObject missingTitle = row(QString());
    missingTitle.remove(QStringLiteral("message_title"));
    EXPECT_FALSE(OutreachSequenceItemDB::fromJson(missingTitle).ok());
    QJsonObject textOrder = row(QString());
    // The text \"2\" is not converted to the number 2; a column of the wrong type refuses the
    // whole row.
    textOrder.insert(QStringLiteral("sequence_order"), QStringLiteral("2"));
    EXPECT_FALSE(OutreachSequenceItemDB::fromJson(textOrder).ok());
}

TEST(OutreachRecordsTest, EditableProfileFillsAbsentLimitsAndASaveReadsChangedNumbers)
{
    Profile row;
    // The only limit set in the row. It must come through as 30, while the three absent ones are
    // filled in.
    row.Days_Inbox_to_Process = 30;
    EditableProfile editable = EditableProfile::fromProfile(row);
    // The limits every run uses when none were saved, not others of the settings' own.
    EXPECT_EQ(editable.batchSize, QStringLiteral("50"));
    EXPECT_EQ(editable.dailyLimit, QStringLiteral("100"));
    EXPECT_EQ(editable.dailyConnectionLimit, QStringLiteral("15"));
    EXPECT_EQ(editable.daysInboxToProcess, QStringLiteral("30"));
    EXPECT_FALSE(editable.hideBrowserProcessing);

    // A save reads only the numbers the founder changed, writes them in their stored form, and
    // refuses one that is not a number in words that name its field; it never stores another.
    struct NumberCase
    {
        QString typed;
        QString count;  // what a limit is written as; empty: refused
        QString amount; // what the funding amount is written as; empty: refused, unless typed empty
    };
    // One typed text is tried both as a limit and as an amount, and the two follow different
    // rules. \"$2.5M\" is no limit but is the amount 2.500.000, while \"+5\" is the limit 5 but no
    // amount. The twenty-digit number is larger than a 64-bit integer can hold.
    const QList<NumberCase> cases{
        {QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("12")},
        {QStringLiteral("+5"), QStringLiteral("5"), QString()},
        {QStringLiteral(" 1,000 "), QStringLiteral("1000"), QStringLiteral("1.000")},
        {QStringLiteral("$2.5M"), QString(), QStringLiteral("2.500.000")},
        {QStringLiteral("0"), QString(), QString()},
        {QStringLiteral("-3"), QString(), QString()},
        {QStringLiteral("abc"), QString(), QString()},
        {QStringLiteral("2.5"), QString(), QString()},
        {QString(), QString(), QString()},
        {QStringLiteral("99999999999999999999"), QString(), QString()},
    };
    using Member = QString EditableProfile::*;
    // Pairs each field with the caption its refusal must begin with, so a message naming the wrong
    // field fails.
    const QList<std::pair<Member, const char *>> limits{{&EditableProfile::batchSize, "Profiles per Batch"},
                                                        {&EditableProfile::dailyLimit, "Daily Profile Limit"},
                                                        {&EditableProfile::dailyConnectionLimit, "Daily Connection Request Limit"},
                                                        {&EditableProfile::daysInboxToProcess, "Days of Inbox History to Process"}};
    // Stays as it was loaded. A number counts as changed when it differs from this copy, and the
    // typed limits in the cases all differ from 50, 100, 15 and 30.
    const EditableProfile base = editable;
    for (const NumberCase &testCase : cases) {
        SCOPED_TRACE(testCase.typed.toStdString());
        for (const auto &[member, caption] : limits) {
            EditableProfile typed = base;
            typed.*member = testCase.typed;
            const QString refusal = ProfileMerge::settleTypedNumbers(typed, base);
            if (testCase.count.isEmpty()) {
                EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(caption) + QStringLiteral(": "))) << refusal.toStdString();
                EXPECT_EQ(typed.*member, testCase.typed) << "a refused number is kept as typed";
            } else {
                EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
                EXPECT_EQ(typed.*member, testCase.count);
            }
        }
        EditableProfile typed = base;
        typed.fundingAmount = testCase.typed;
        const QString refusal = ProfileMerge::settleTypedNumbers(typed, base);
        // For \"abc\" both sides are false, as a refusal is expected. For an empty text the second
        // condition makes the right side true, so no refusal is expected.
        EXPECT_EQ(refusal.isEmpty(), !testCase.amount.isEmpty() || testCase.typed.isEmpty()) << "an amount may be left empty";
        EXPECT_EQ(typed.fundingAmount, refusal.isEmpty() ? testCase.amount : testCase.typed);
    }
    // The unreadable text stands in both copies, so it is not a change and a save of other fields
    // is not held up by it.
    EditableProfile legacy = base;
    legacy.batchSize = QStringLiteral("lots");
    EditableProfile untouched = legacy;
    EXPECT_TRUE(ProfileMerge::settleTypedNumbers(untouched, legacy).isEmpty()) << "a stored value nobody changed is not refused";
    EXPECT_EQ(untouched.batchSize, QStringLiteral("lots"));
    // Converting to a row reads the sign by itself, without the numbers being settled first:
    // \"+9\" becomes 9.
    editable.daysInboxToProcess = QStringLiteral("+9");
    EXPECT_EQ(editable.toProfile().Days_Inbox_to_Process, 9);
    EXPECT_EQ(editable.toProfile().knowledge_base_qa, QStringLiteral("[]"));
}
