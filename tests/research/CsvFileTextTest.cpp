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

// A file all UTF-8 is read as UTF-8, a lone byte that every Windows code page reads as the same
// punctuation read as that; in a file with any other byte that is no UTF-8, each line of
// well-formed UTF-8 is read as UTF-8 and every other line in the code page its letters make
// words of, a letter the code page has none for read as U+FFFD.
TEST(CsvFileTextTest, ReadsUtf8LinesAsUtf8AndTheOthersInTheCodePageTheirLettersSpell)
{
    const QString replaced(QChar::ReplacementCharacter);
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString text;
        // The code page guessed and the lines read in it; none for a file all UTF-8.
        QString codePage = {};
        QList<qsizetype> codePageRows = {};
        bool othersInUtf8 = false;
        // "<row> <mark>" of each byte read as punctuation.
        QStringList punctuation = {};
    } cases[] = {
        {"UTF-8", "Name\nJos\xC3\xA9 Mu\xC3\xB1oz\n", QStringLiteral("Name\nJosé Muñoz\n")},
        {"UTF-8 with its mark", "\xEF\xBB\xBFZo\xC3\xAB\n", QStringLiteral("Zoë\n")},
        {"UTF-8 with its mark and one line in Windows-1252", "\xEF\xBB\xBFZo\xC3\xAB\nBj\xF6rn\n", QStringLiteral("Zoë\nBjörn\n"),
         QStringLiteral("windows-1252"), {2}, true},
        {"UTF-16 with its mark", utf16(QStringEncoder::Utf16BE, QStringLiteral("Łukasz\n"), true), QStringLiteral("Łukasz\n")},
        {"one name with two Windows-1252 letters in ASCII", "Name\r\nAda\r\nL\xE9" "a M\xFCller\r\n", QStringLiteral("Name\r\nAda\r\nLéa Müller\r\n"),
         QStringLiteral("windows-1252"), {3}},
        {"two Windows punctuation marks side by side", "Note\n\x93Please wait\x85\x94\n", QStringLiteral("Note\n“Please wait…”\n"),
         QStringLiteral("windows-1252"), {2}},
        {"a file half UTF-8, half Windows-1252", "Jos\xC3\xA9,Zo\xC3\xAB\r\nG\xF6ran,M\xFCller\r\nRen\xE9" "e\x92s\r\n",
         QStringLiteral("José,Zoë\r\nGöran,Müller\r\nRenée’s\r\n"), QStringLiteral("windows-1252"), {2, 3}, true},
        {"a line with a Windows-1252 letter and UTF-8 letters", "Name,Note\nBj\xF6rn Ek,Hej Bj\xC3\xB6rn \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC\n",
         QStringLiteral("Name,Note\nBjörn Ek,Hej Björn – 東京\n"), QStringLiteral("windows-1252"), {2}},
        {"the guess for a line mixing both, from its Windows-1252 letter alone", "Name,Note\nBj\xF6rn Ek,Hej Bj\xC3\xB6rn\n",
         QStringLiteral("Name,Note\nBjörn Ek,Hej Björn\n"), QStringLiteral("windows-1252"), {2}},
        {"Windows-1250, Czech", "Jm\xE9no,Zpr\xE1va k \x9E\xE1" "dosti\nAnton\xEDn Dvo\xF8\xE1k,\x8A\x9D" "astn\xFD \xE8lov\xECk\n",
         QStringLiteral("Jméno,Zpráva k žádosti\nAntonín Dvořák,Šťastný člověk\n"), QStringLiteral("windows-1250"), {1, 2}},
        {"Windows-1250, Polish", "\xA3ukasz,Cze\x9C\xE6\n", QStringLiteral("Łukasz,Cześć\n"), QStringLiteral("windows-1250"), {1}},
        {"Windows-1254, Turkish", "\xDEirket,Ba\xF0lant\xFD mesaj\xFD\nAy\xFE" "e Y\xFDlmaz,G\xFCle g\xFCle\n",
         QStringLiteral("Şirket,Bağlantı mesajı\nAyşe Yılmaz,Güle güle\n"), QStringLiteral("windows-1254"), {1, 2}},
        {"Windows-1251", "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2,Olga\n", QStringLiteral("Иван Петров,Olga\n"), QStringLiteral("windows-1251"), {1}},
        {"a byte Windows-1252 has no letter for", "Name\nAb\x81 Jos\xE9\n", QStringLiteral("Name\nAb") + replaced + QStringLiteral(" José\n"),
         QStringLiteral("windows-1252"), {2}},
        {"a lone no-break space in ASCII", "Name\r\nAda\r\nBo\xA0Lind\r\n", QStringLiteral("Name\r\nAda\r\nBo\u00A0Lind\r\n"), {}, {}, false,
         {QStringLiteral("3 \u00A0")}},
        {"lone apostrophes and a dash beside UTF-8 letters, lines ended by CR", "Zo\xC3\xAB\rdon\x92t\rit\x92s \x96 Jos\xC3\xA9\r",
         QStringLiteral("Zoë\rdon’t\rit’s – José\r"), {}, {}, false, {QStringLiteral("2 ’"), QStringLiteral("3 ’"), QStringLiteral("3 –")}},
        {"padding of NUL bytes at the end", QByteArray("Link\na\n") + QByteArray(100, '\0'), QStringLiteral("Link\na\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CsvFileText decoded = CsvFileText::decode(c.bytes, QStringLiteral("export.csv"));
        ASSERT_TRUE(decoded.text.has_value()) << decoded.failure.toStdString();
        EXPECT_EQ(decoded.text->toStdString(), c.text.toStdString());
        EXPECT_EQ(CsvFileText::hasUnreadableLetters(*decoded.text), c.text.contains(replaced));
        ASSERT_EQ(decoded.codePage.has_value(), !c.codePage.isEmpty());
        if (decoded.codePage) {
            EXPECT_EQ(decoded.codePage->codePage.toStdString(), c.codePage.toStdString());
            EXPECT_TRUE(decoded.codePage->guessed);
            EXPECT_EQ(decoded.codePage->rows, c.codePageRows);
            EXPECT_EQ(decoded.codePage->othersInUtf8, c.othersInUtf8);
        }
        QStringList punctuation;
        for (const CsvFileText::ReadPunctuation &read : decoded.punctuation)
            punctuation.append(QStringLiteral("%1 %2").arg(read.row).arg(read.mark));
        EXPECT_EQ(punctuation, c.punctuation);
    }
}

// A code page the founder chose is read in, whatever the guess would be.
TEST(CsvFileTextTest, ReadsTheLinesThatAreNoUtf8InTheCodePageChosen)
{
    const CsvFileText decoded = CsvFileText::decode("Jm\xE9no,\xDEirket\n", QStringLiteral("export.csv"), QStringLiteral("windows-1254"));
    ASSERT_TRUE(decoded.text && decoded.codePage);
    EXPECT_EQ(decoded.text->toStdString(), "Jméno,Şirket\n");
    EXPECT_EQ(decoded.codePage->codePage.toStdString(), "windows-1254");
    EXPECT_FALSE(decoded.codePage->guessed);
}

// What the column chooser says of a file's reading: nothing for UTF-8, the whole-file notice for a
// code page, and otherwise the rows holding stray bytes (a few named, a long cell cut around its
// first unreadable letter, the rest counted) and each kind of punctuation read, with its rows.
TEST(CsvFileNoticeTest, NamesAFewRowsCutsLongCellsAndCountsEachKindOfPunctuation)
{
    const auto contents = [](std::optional<CsvFileText::CodePageReading> codePage, QList<CsvLinkFile::UnreadableRow> rows,
                             QList<CsvFileText::ReadPunctuation> punctuation) {
        return CsvLinkFile::Contents{CsvTable{}, {}, std::move(codePage), std::move(punctuation), std::move(rows)};
    };
    const CsvFileText::CodePageReading wholeFile{QStringLiteral("windows-1250"), true, {1, 2}, false};
    const CsvFileText::ReadPunctuation apostrophe{5, QChar(0x2019), QStringLiteral("apostrophe"), QStringLiteral("apostrophes")};
    const CsvFileText::ReadPunctuation space{3, QChar(0xA0), QStringLiteral("no-break space"), QStringLiteral("no-break spaces")};
    const QString longCell = QString(60, QLatin1Char('a')) + QStringLiteral("caf\uFFFD au lait") + QString(60, QLatin1Char('b'));
    const struct
    {
        const char *what;
        CsvLinkFile::Contents contents;
        QString note;
    } cases[] = {
        {"UTF-8", contents(std::nullopt, {}, {}), {}},
        {"a code page", contents(wholeFile, {}, {}), {}},
        {"four rows with letters a code page has none for, one cell long", contents(wholeFile, {{2, QStringLiteral("A\uFFFD")}, {4, longCell}, {7, QStringLiteral("C\uFFFD")}, {9, QStringLiteral("D\uFFFD")}}, {}),
         QStringLiteral("4 rows hold letters that can’t be read, shown as “\uFFFD”: line 2 “A\uFFFD”, line 4 “…aaaaaaaaaaaacaf\uFFFD au laitbbbbbbbbbbbbbbbb…”, line 7 "
                        "“C\uFFFD”, 1 other. Every other row is imported as written; a row is left out when a column you choose holds “\uFFFD”.")},
        {"punctuation of two kinds", contents(std::nullopt, {}, {space, apostrophe, {8, QChar(0x2019), apostrophe.name, apostrophe.names}}),
         QStringLiteral("3 punctuation marks aren’t saved as UTF-8; each is read as the mark it stands for: 1 no-break space (line 3), 2 apostrophes "
                        "(lines 5, 8).")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CsvFileNotice notice = CsvFileNotice::of(c.contents);
        EXPECT_EQ(notice.codePage.has_value(), c.contents.codePage.has_value());
        EXPECT_EQ(notice.note.toStdString(), c.note.toStdString());
    }
}

// The code page's sentence names the rows read in it in a file part UTF-8, and says whether the
// code page is the guess or the founder's choice; none is ever told to be saved as UTF-8 again.
TEST(CsvFileNoticeTest, SaysWhichRowsAreReadInWhichCodePageAndWhetherItIsAGuess)
{
    const CsvFileNotice whole{CsvFileText::CodePageReading{QStringLiteral("windows-1250"), true, {1, 2, 3}, false}, {}, {}};
    const CsvFileNotice mixed{CsvFileText::CodePageReading{QStringLiteral("windows-1252"), true, {3}, true}, {}, {}};
    EXPECT_EQ(whole.codePageText(QStringLiteral("windows-1250")).toStdString(),
              "This file isn’t saved as UTF-8. It is read as Windows-1250 (Central European), a guess from its letters: check the names "
              "below, and choose the code page it was saved in if they look wrong.");
    EXPECT_EQ(whole.codePageText(QStringLiteral("windows-1254")).toStdString(),
              "This file isn’t saved as UTF-8. It is read as Windows-1254 (Turkish), as you chose: check the names below, and choose the "
              "code page it was saved in if they look wrong.");
    EXPECT_EQ(mixed.codePageText(QStringLiteral("windows-1252")).toStdString(),
              "Line 3 isn’t saved as UTF-8 and is read as Windows-1252 (Western European), a guess from its letters; the other lines are "
              "read as UTF-8. Check the names below, and choose the code page it was saved in if they look wrong.");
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
    mixed.unreadableRows = {{4, QStringLiteral("A\uFFFD")}, {9, QStringLiteral("B\uFFFD")}, {12, QStringLiteral("C\uFFFD")}, {20, QStringLiteral("D\uFFFD")}};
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
                "4 with letters that can’t be read (line 4 “A\uFFFD”, line 9 “B\uFFFD”, line 12 “C\uFFFD”, …), 1 with a quote that never closes (line 7). "
                "Mend the letters shown as “\uFFFD” and import those rows again."},
        {strayBytes, "Added 3 people to your shortlist with your messages. Skipped 1 row: 1 with letters that can’t be read (line 4 “Bj\uFFFDrn "
                     "Ek”). Mend the letters shown as “\uFFFD” and import those rows again."},
        {manyStrayBytes, "Added 1 person to your shortlist with your messages. Skipped 4 rows: 4 with letters that can’t be read (line 4 “A\uFFFD”, "
                         "line 9 “B\uFFFD”, line 12 “C\uFFFD”, …). Mend the letters shown as “\uFFFD” and import those rows again."},
        {failed, "Added 2 people to your shortlist with your messages. 1 person couldn’t be stored: import the file again to add them."},
        {allThere, "No one new was added; 1 was already on your shortlist."},
        {shortlistReport(), "No one new was added. The file has no rows below its header."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.report.sentence().toStdString(), c.sentence);
}
