/*
 * Feeds raw bytes to OutputStreamReader in awkward pieces and checks the text and lines that come
 * out. Each feed() returns the text it could decode straight away, but a line only once its break
 * has arrived; finish() hands over whatever is still held back.
 */
#include "services/automation/OutputStreamReader.h"

#include <gtest/gtest.h>

TEST(OutputStreamReader, KeepsALineSplitOverTwoReadsWhole)
{
    OutputStreamReader reader;
    auto first = reader.feed("PROGRESS:COMPL");
    EXPECT_TRUE(first.lines.isEmpty());
    EXPECT_EQ(first.text, QStringLiteral("PROGRESS:COMPL"));
    auto second = reader.feed("ETE:https://x.example/a\nnext");
    EXPECT_EQ(second.lines, QStringList({"PROGRESS:COMPLETE:https://x.example/a"}));
    EXPECT_EQ(reader.finish().lines, QStringList({"next"}));
}

TEST(OutputStreamReader, KeepsACharacterSplitOverTwoReadsWhole)
{
    const QByteArray bytes = QStringLiteral("Zoë 😀\n").toUtf8();
    // Tries each cut inside the ten bytes with a fresh reader. A cut of 3 falls within the two
    // bytes of "ë", so the first read may yield only "Zo" and must keep the odd byte.
    for (int cut = 1; cut < bytes.size(); ++cut) {
        OutputStreamReader reader;
        const auto first = reader.feed(bytes.left(cut));
        const auto second = reader.feed(bytes.mid(cut));
        EXPECT_EQ(first.text + second.text, QStringLiteral("Zoë 😀\n")) << cut;
        EXPECT_FALSE(first.text.contains(QChar::ReplacementCharacter)) << cut;
        EXPECT_EQ(second.lines, QStringList({QStringLiteral("Zoë 😀")})) << cut;
    }
}

TEST(OutputStreamReader, SplitsAtEveryKindOfLineBreak)
{
    OutputStreamReader reader;
    const auto read = reader.feed(QStringLiteral("a\r\nb\rc\nd\u2028e\u0085f\n").toUtf8());
    EXPECT_EQ(read.lines, QStringList({"a", "b", "c", "d", "e", "f"}));
}

TEST(OutputStreamReader, ACarriageReturnAtTheEndOfAReadWaitsForItsLineFeed)
{
    OutputStreamReader reader;
    // The "\r" may be a break of its own or half of "\r\n". Ending the line at once would turn the
    // following "\n" into an extra empty line.
    EXPECT_TRUE(reader.feed("one\r").lines.isEmpty());
    EXPECT_EQ(reader.feed("\ntwo\n").lines, QStringList({"one", "two"}));
    EXPECT_TRUE(reader.finish().lines.isEmpty());
}

TEST(OutputStreamReader, TheEndHandsOverWhatIsLeft)
{
    OutputStreamReader reader;
    // The thirteenth byte opens a two-byte character that never gets its second byte, so finish()
    // puts the replacement character in its place.
    reader.feed(QByteArray("half a line \xC3", 13));
    const auto rest = reader.finish();
    EXPECT_EQ(rest.lines, QStringList({QStringLiteral("half a line \uFFFD")}));
}
