// How the bytes of a CSV file become the text both imports read, and the line an import ends in.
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
// many there are beside the letters that are read, and the file says it holds some.
TEST(CsvFileTextTest, ReadsEachUtf8SequenceAloneAndNeverGuessesACodePage)
{
    const QString replaced(QChar::ReplacementCharacter);
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8", "Name\nJos\xC3\xA9 Mu\xC3\xB1oz\n", QStringLiteral("Name\nJosé Muñoz\n")},
        {"UTF-8 with its mark", "\xEF\xBB\xBFZo\xC3\xAB\n", QStringLiteral("Zoë\n")},
        {"UTF-16 with its mark", utf16(QStringEncoder::Utf16BE, QStringLiteral("Łukasz\n"), true), QStringLiteral("Łukasz\n")},
        {"one stray byte among UTF-8 letters", "Jos\xC3\xA9,Bj\xF6rn,Zo\xC3\xAB\n", QStringLiteral("José,Bj") + replaced + QStringLiteral("rn,Zoë\n")},
        {"more stray bytes than UTF-8 letters", "Jos\xC3\xA9,Bj\xF6rn,M\xFCller,G\xF6ran\n",
         QStringLiteral("José,Bj") + replaced + QStringLiteral("rn,M") + replaced + QStringLiteral("ller,G") + replaced + QStringLiteral("ran\n")},
        {"a sequence cut off at the end", "Name\nZo\xC3", QStringLiteral("Name\nZo") + replaced},
        {"Windows-1252", "Jos\xE9,Ana\n", QStringLiteral("Jos") + replaced + QStringLiteral(",Ana\n")},
        {"Windows-1250", "\xA3ukasz,Cze\x9C\xE6\n", replaced + QStringLiteral("ukasz,Cze") + replaced + replaced + QStringLiteral("\n")},
        {"Windows-1251", "\xC8\xE2\xE0\xED,Olga\n", QString(4, QChar::ReplacementCharacter) + QStringLiteral(",Olga\n")},
        {"padding of NUL bytes at the end", QByteArray("Link\na\n") + QByteArray(100, '\0'), QStringLiteral("Link\na\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CsvFileText decoded = CsvFileText::decode(c.bytes, QStringLiteral("export.csv"));
        ASSERT_TRUE(decoded.text.has_value()) << decoded.failure.toStdString();
        EXPECT_EQ(*decoded.text, c.text);
        EXPECT_EQ(CsvFileText::hasUnreadableLetters(*decoded.text), c.text.contains(replaced));
        EXPECT_EQ(decoded.hasInvalidUtf8, c.text.contains(replaced));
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
    mixed.unreadableRows = {4, 9, 12, 20};
    mixed.unclosedQuoteRows = {7};
    CsvImportReport failed = shortlistReport();
    failed.added = 2;
    failed.failed = 1;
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
        {failed, "Added 2 people to your shortlist with your messages. 1 person couldn’t be stored: import the file again to add them."},
        {allThere, "No one new was added; 1 was already on your shortlist."},
        {shortlistReport(), "No one new was added. The file has no rows below its header."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.report.sentence().toStdString(), c.sentence);
}
