// How the bytes of a CSV file become the text both imports read, and the line an import ends in.
#include "services/research/CsvFileNotice.h"
#include "services/research/CsvFileText.h"
#include "services/research/CsvImportReport.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

QByteArray utf16(QStringEncoder::Encoding encoding, const QString &text, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder(text);
}

} // namespace

// Each UTF-8 sequence is judged alone: the bytes that belong to none are unreadable, however
// many there are beside the letters that are read. Where they stand tells a UTF-8 file with a few
// stray bytes from a file in a code page throughout; a lone byte that every Windows code page
// reads as the same punctuation is read as that.
TEST(CsvFileTextTest, ReadsEachUtf8SequenceAloneAndTellsStrayBytesFromACodePage)
{
    using Reading = CsvFileText::Reading;
    const QString replaced(QChar::ReplacementCharacter);
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString text;
        Reading reading;
        // "<row> <mark>" of each byte read as punctuation.
        QStringList punctuation = {};
    } cases[] = {
        {"UTF-8", "Name\nJos\xC3\xA9 Mu\xC3\xB1oz\n", QStringLiteral("Name\nJosé Muñoz\n"), Reading::Utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBFZo\xC3\xAB\n", QStringLiteral("Zoë\n"), Reading::Utf8},
        {"UTF-8 with its mark and a stray byte", "\xEF\xBB\xBFZo\xC3\xAB,Bj\xF6rn\n", QStringLiteral("Zoë,Bj") + replaced + QStringLiteral("rn\n"),
         Reading::Utf8WithStrayBytes},
        {"UTF-16 with its mark", utf16(QStringEncoder::Utf16BE, QStringLiteral("Łukasz\n"), true), QStringLiteral("Łukasz\n"), Reading::Utf8},
        {"one stray byte among UTF-8 letters", "Jos\xC3\xA9,Bj\xF6rn,Zo\xC3\xAB\n", QStringLiteral("José,Bj") + replaced + QStringLiteral("rn,Zoë\n"),
         Reading::Utf8WithStrayBytes},
        {"one stray letter in ASCII", "Name\nBj\xF6rn\nAda\n", QStringLiteral("Name\nBj") + replaced + QStringLiteral("rn\nAda\n"), Reading::Utf8WithStrayBytes},
        {"more stray bytes than UTF-8 letters", "Jos\xC3\xA9,Bj\xF6rn,M\xFCller,G\xF6ran\n",
         QStringLiteral("José,Bj") + replaced + QStringLiteral("rn,M") + replaced + QStringLiteral("ller,G") + replaced + QStringLiteral("ran\n"),
         Reading::CodePage},
        {"a sequence cut off at the end", "Name\nZo\xC3", QStringLiteral("Name\nZo") + replaced, Reading::Utf8WithStrayBytes},
        {"Windows-1252", "Jos\xE9,Zo\xEB\n", QStringLiteral("Jos") + replaced + QStringLiteral(",Zo") + replaced + QStringLiteral("\n"), Reading::CodePage},
        {"Windows-1250", "\xA3ukasz,Cze\x9C\xE6\n", replaced + QStringLiteral("ukasz,Cze") + replaced + replaced + QStringLiteral("\n"), Reading::CodePage},
        {"Windows-1251", "\xC8\xE2\xE0\xED,Olga\n", QString(4, QChar::ReplacementCharacter) + QStringLiteral(",Olga\n"), Reading::CodePage},
        {"a lone no-break space in ASCII", "Name\r\nAda\r\nBo\xA0Lind\r\n", QStringLiteral("Name\r\nAda\r\nBo\u00A0Lind\r\n"), Reading::Utf8,
         {QStringLiteral("3 \u00A0")}},
        {"lone apostrophes and a dash beside UTF-8 letters, lines ended by CR", "Zo\xC3\xAB\rdon\x92t\rit\x92s \x96 Jos\xC3\xA9\r",
         QStringLiteral("Zoë\rdon’t\rit’s – José\r"), Reading::Utf8, {QStringLiteral("2 ’"), QStringLiteral("3 ’"), QStringLiteral("3 –")}},
        {"an apostrophe beside a letter of a code page", "Ren\xE9\x92s,Ana\n", QStringLiteral("Ren") + replaced + replaced + QStringLiteral("s,Ana\n"),
         Reading::CodePage},
        {"padding of NUL bytes at the end", QByteArray("Link\na\n") + QByteArray(100, '\0'), QStringLiteral("Link\na\n"), Reading::Utf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CsvFileText decoded = CsvFileText::decode(c.bytes, QStringLiteral("export.csv"));
        ASSERT_TRUE(decoded.text.has_value()) << decoded.failure.toStdString();
        EXPECT_EQ(*decoded.text, c.text);
        EXPECT_EQ(CsvFileText::hasUnreadableLetters(*decoded.text), c.text.contains(replaced));
        EXPECT_EQ(decoded.reading, c.reading);
        QStringList punctuation;
        for (const CsvFileText::ReadPunctuation &read : decoded.punctuation)
            punctuation.append(QStringLiteral("%1 %2").arg(read.row).arg(read.mark));
        EXPECT_EQ(punctuation, c.punctuation);
    }
}

// What the column chooser says of a file's reading: nothing for UTF-8, the whole-file notice for a
// code page, and otherwise the rows holding stray bytes (a few named, a long cell cut around its
// first unreadable letter, the rest counted) and each kind of punctuation read, with its rows.
TEST(CsvFileNoticeTest, NamesAFewRowsCutsLongCellsAndCountsEachKindOfPunctuation)
{
    using Reading = CsvFileText::Reading;
    const auto contents = [](Reading reading, QList<CsvLinkFile::UnreadableRow> rows, QList<CsvFileText::ReadPunctuation> punctuation) {
        return CsvLinkFile::Contents{CsvTable{}, {}, reading, std::move(punctuation), std::move(rows)};
    };
    const CsvFileText::ReadPunctuation apostrophe{5, QChar(0x2019), QStringLiteral("apostrophe"), QStringLiteral("apostrophes")};
    const CsvFileText::ReadPunctuation space{3, QChar(0xA0), QStringLiteral("no-break space"), QStringLiteral("no-break spaces")};
    const QString longCell = QString(60, QLatin1Char('a')) + QStringLiteral("caf\uFFFD au lait") + QString(60, QLatin1Char('b'));
    const struct
    {
        const char *what;
        CsvLinkFile::Contents contents;
        bool codePage;
        QString note;
    } cases[] = {
        {"UTF-8", contents(Reading::Utf8, {}, {}), false, {}},
        {"a code page", contents(Reading::CodePage, {}, {space}), true, {}},
        {"four rows with stray bytes, one cell long", contents(Reading::Utf8WithStrayBytes, {{2, QStringLiteral("A\uFFFD")}, {4, longCell}, {7, QStringLiteral("C\uFFFD")}, {9, QStringLiteral("D\uFFFD")}}, {}),
         false,
         QStringLiteral("4 rows hold letters that can’t be read, shown as “\uFFFD”: row 2 “A\uFFFD”, row 4 “…aaaaaaaaaaaacaf\uFFFD au laitbbbbbbbbbbbbbbbb…”, row 7 "
                        "“C\uFFFD”, 1 other. Every other row is imported as written; a row is left out when a column you choose holds “\uFFFD”.")},
        {"punctuation of two kinds", contents(Reading::Utf8, {}, {space, apostrophe, {8, QChar(0x2019), apostrophe.name, apostrophe.names}}), false,
         QStringLiteral("3 punctuation marks aren’t saved as UTF-8; each is read as the mark it stands for: 1 no-break space (row 3), 2 apostrophes "
                        "(rows 5, 8).")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CsvFileNotice notice = CsvFileNotice::of(c.contents);
        EXPECT_EQ(notice.codePage, c.codePage);
        EXPECT_EQ(notice.note.toStdString(), c.note.toStdString());
    }
}

TEST(CsvFileTextTest, RefusesWhatIsNoCsvTextInWordsThatSayWhatToDo)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *failure;
    } cases[] = {
        {"UTF-16 without its mark", utf16(QStringEncoder::Utf16LE, QStringLiteral("Name,Link\nAda,https://www.linkedin.com/in/ada\n"), false),
         "The file “export.csv” is saved as UTF-16 without the mark that tells how to read it. Save the file as “CSV UTF-8” from your "
         "spreadsheet program and import it again."},
        {"an old Excel workbook", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0", 11),
         "The file “export.csv” is a spreadsheet workbook, not a CSV file. Open it in your spreadsheet program, save it as “CSV UTF-8” "
         "and import that file."},
        {"a text with NUL bytes inside", QByteArray("Link\n\0a\n", 8), "The file “export.csv” isn’t a text file and can’t be imported."},
        {"more NUL bytes at the end than padding", QByteArray("Link\n") + QByteArray(5000, '\0'),
         "The file “export.csv” isn’t a text file and can’t be imported."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CsvFileText decoded = CsvFileText::decode(c.bytes, QStringLiteral("export.csv"));
        EXPECT_FALSE(decoded.text.has_value());
        EXPECT_EQ(decoded.failure.toStdString(), c.failure);
    }
}

// The line of the import without research: people stored on the shortlist, repeats, people there
// before, rows skipped and named, and people the server did not store, each counted in words
// that fit the number.
TEST(CsvImportReportTest, TheImportWithoutResearchSaysWhoWasStoredSkippedOrFailed)
{
    const auto shortlistReport = [] {
        CsvImportReport report;
        report.destination = CsvImportReport::Destination::Shortlist;
        return report;
    };
    CsvImportReport one = shortlistReport();
    one.added = 1;
    one.withoutTexts = 1;
    CsvImportReport mixed = shortlistReport();
    mixed.added = 3;
    mixed.alreadyThere = 1;
    mixed.onShortlist = 2;
    mixed.unreadableRows = {{4, {}}, {9, {}}, {12, {}}, {20, {}}};
    mixed.codePage = true;
    mixed.unclosedQuoteRows = {7};
    CsvImportReport failed = shortlistReport();
    failed.added = 2;
    failed.failed = 1;
    CsvImportReport strayBytes = shortlistReport();
    strayBytes.added = 3;
    strayBytes.unreadableRows = {{4, QStringLiteral("Bj\uFFFDrn Ek")}};
    CsvImportReport manyStrayBytes = shortlistReport();
    manyStrayBytes.added = 1;
    manyStrayBytes.unreadableRows = {{4, QStringLiteral("A\uFFFD")}, {9, QStringLiteral("B\uFFFD")}, {12, QStringLiteral("C\uFFFD")}, {20, QStringLiteral("D\uFFFD")}};
    CsvImportReport allThere = shortlistReport();
    allThere.onShortlist = 1;
    const struct
    {
        CsvImportReport report;
        const char *sentence;
    } cases[] = {
        {one, "Added 1 person to your shortlist with your messages. Skipped 1 row: 1 without a name or message."},
        {mixed, "Added 3 people to your shortlist with your messages; 1 was already there; 2 were already on your shortlist. Skipped 5 rows: "
                "4 with letters that can’t be read (rows 4, 9, 12, …), 1 with a quote that never closes (row 7). Save the file as “CSV "
                "UTF-8” from your spreadsheet program and import it again."},
        {strayBytes, "Added 3 people to your shortlist with your messages. Skipped 1 row: 1 with letters that can’t be read (row 4 “Bj\uFFFDrn "
                     "Ek”). Mend the letters shown as “\uFFFD” and import those rows again."},
        {manyStrayBytes, "Added 1 person to your shortlist with your messages. Skipped 4 rows: 4 with letters that can’t be read (row 4 “A\uFFFD”, "
                         "row 9 “B\uFFFD”, row 12 “C\uFFFD”, …). Mend the letters shown as “\uFFFD” and import those rows again."},
        {failed, "Added 2 people to your shortlist with your messages. 1 person couldn’t be stored: import the file again to add them."},
        {allThere, "No one new was added; 1 was already on your shortlist."},
        {shortlistReport(), "No one new was added. The file has no rows below its header."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.report.sentence().toStdString(), c.sentence);
}
