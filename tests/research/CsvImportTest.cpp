#include "ResearchFixture.h"

#include "services/research/CsvImportReport.h"
#include "services/research/CsvLinkFile.h"
#include "services/research/CsvReader.h"
#include "services/research/CsvTable.h"
#include "services/research/LinkedInProfileLink.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

struct CsvReaderCase
{
    const char *what;
    const char *text;
    QList<CsvRecord> records;
    QList<qsizetype> unclosedQuoteRows = {};
    // The width the table's records have (0: unknown).
    qsizetype width = 0;
};

class CsvReaderTest : public ::testing::TestWithParam<CsvReaderCase>
{
};

TEST_P(CsvReaderTest, ReadsRecordsAsSpreadsheetProgramsWriteThem)
{
    const CsvRecords read = CsvReader::read(QString::fromUtf8(GetParam().text), QLatin1Char(','), -1, GetParam().width);
    ASSERT_EQ(read.records.size(), GetParam().records.size());
    for (qsizetype at = 0; at < read.records.size(); ++at) {
        EXPECT_EQ(read.records[at].row, GetParam().records[at].row) << at;
        EXPECT_EQ(read.records[at].cells, GetParam().records[at].cells) << at;
    }
    EXPECT_EQ(read.unclosedQuoteRows, GetParam().unclosedQuoteRows);
}

INSTANTIATE_TEST_SUITE_P(
    Dialect, CsvReaderTest,
    ::testing::Values(CsvReaderCase{"plain cells, spaces trimmed", "a,b,c\n a\t,  b ", {{1, {"a", "b", "c"}}, {2, {"a", "b"}}}},
                      CsvReaderCase{"a quoted separator", "\"Smith, Ada\",x", {{1, {"Smith, Ada", "x"}}}},
                      CsvReaderCase{"doubled quotes inside quotes", "\"say \"\"hi\"\" now\",\"\"\"q\"\"\"", {{1, {"say \"hi\" now", "\"q\""}}}},
                      CsvReaderCase{"an empty quoted cell ends where it closes", "a,\"\",b,c", {{1, {"a", "", "b", "c"}}}},
                      CsvReaderCase{"a quote inside a cell is a character", "Desk 7\",x\nAda \"Al\" Quill,y", {{1, {"Desk 7\"", "x"}}, {2, {"Ada \"Al\" Quill", "y"}}}},
                      CsvReaderCase{"text after a closing quote joins the cell", "\"abc\"def,x", {{1, {"abcdef", "x"}}}},
                      CsvReaderCase{"a quote after spaces opens the cell", "a, \"b, c\"", {{1, {"a", "b, c"}}}},
                      CsvReaderCase{"a last empty cell", "a,b,", {{1, {"a", "b", ""}}}},
                      CsvReaderCase{"line breaks inside quotes stay in the cell", "h\r\n\"Hi,\r\nthere\",x\r\ny,z\r\n",
                                    {{1, {"h"}}, {2, {"Hi,\nthere", "x"}}, {4, {"y", "z"}}}},
                      CsvReaderCase{"blank records are left out but counted", "\xEF\xBB\xBF" "a\n\n ,\t\r\rb", {{1, {"a"}}, {5, {"b"}}}},
                      CsvReaderCase{"a quote that never closes costs its own row",
                                    "n,link\nBo,\"open,x\nCy,y\n", {{1, {"n", "link"}}, {3, {"Cy", "y"}}}, {2}},
                      CsvReaderCase{"a later cell's quote does not close an earlier open one",
                                    "Bo,\"open\nCy,\"Smith, Cy\",y\nDi,z", {{2, {"Cy", "Smith, Cy", "y"}}, {3, {"Di", "z"}}}, {1}},
                      CsvReaderCase{"an inch mark followed by text does not close a quote opened rows before",
                                    "\"Bo Lind,x\nCy 7\" tablet,y\n", {{2, {"Cy 7\" tablet", "y"}}}, {1}},
                      CsvReaderCase{"an inch mark that ends a cell does not close a quote whose record would be too short",
                                    "n,d,l\n\"Bo,Tablet,b\nCy,Desk,c\nDi,Monitor 27\",d\n",
                                    {{1, {"n", "d", "l"}}, {3, {"Cy", "Desk", "c"}}, {4, {"Di", "Monitor 27\"", "d"}}}, {2}, 3},
                      CsvReaderCase{"a message over lines in a record of the full width is one cell",
                                    "l,n,m\nx,Ada,\"Hi Ada,\nglad to meet\"\n", {{1, {"l", "n", "m"}}, {2, {"x", "Ada", "Hi Ada,\nglad to meet"}}}, {}, 3}),
    [](const ::testing::TestParamInfo<CsvReaderCase> &info) { return std::to_string(info.index); });

struct CsvTableCase
{
    const char *what;
    const char *text;
    QChar separator;
    QStringList header;
    qsizetype firstDataRow;
    bool hasHeaderRow = true;
};

class CsvTableTest : public ::testing::TestWithParam<CsvTableCase>
{
};

TEST_P(CsvTableTest, FindsTheSeparatorAndTheHeaderBelowAnyNotes)
{
    const CsvTable table = CsvTable::fromText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(table.separator, GetParam().separator);
    EXPECT_EQ(table.header.cells, GetParam().header);
    EXPECT_EQ(table.hasHeaderRow, GetParam().hasHeaderRow);
    ASSERT_FALSE(table.rows.isEmpty());
    EXPECT_EQ(table.rows.first().row, GetParam().firstDataRow);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CsvTableTest,
    ::testing::Values(CsvTableCase{"LinkedIn's Connections export",
                                   "Notes:\n\"When exporting your connection data, you may notice that some of the email addresses are missing.\"\n\n"
                                   "First Name,Last Name,URL,Email Address,Company,Position,Connected On\n"
                                   "Ada,Quill,https://www.linkedin.com/in/ada,,Quill Labs,CEO,01 Mar 2024\n",
                                   QLatin1Char(','), {"First Name", "Last Name", "URL", "Email Address", "Company", "Position", "Connected On"}, 5},
                      CsvTableCase{"semicolons, with commas in the cells", "Name;Link\nSmith, Ada;https://linkedin.com/in/ada\nBo;x\n",
                                   QLatin1Char(';'), {"Name", "Link"}, 2},
                      CsvTableCase{"tabs", "Name\tLink\nAda\thttps://linkedin.com/in/ada\n", QLatin1Char('\t'), {"Name", "Link"}, 2},
                      CsvTableCase{"rows that leave out a last empty cell", "Name,Link,Note\nAda,a\nBo,b\nCy,c,x\n", QLatin1Char(','),
                                   {"Name", "Link", "Note"}, 2},
                      CsvTableCase{"one column", "Link\nhttps://linkedin.com/in/ada\n", QLatin1Char(','), {"Link"}, 2},
                      CsvTableCase{"a list of links without a header", "https://linkedin.com/in/ada\nhttps://linkedin.com/in/bo\n", QLatin1Char(','),
                                   {"https://linkedin.com/in/ada"}, 1, false},
                      CsvTableCase{"rows without a header, the link second", "Ada,https://linkedin.com/in/ada,Hi\nBo,https://linkedin.com/in/bo,Hi\n",
                                   QLatin1Char(','), {"Ada", "https://linkedin.com/in/ada", "Hi"}, 1, false},
                      CsvTableCase{"a title padded with separators", "Investors to meet;;\nName;Link;Note\nAda;a;x\n", QLatin1Char(';'),
                                   {"Name", "Link", "Note"}, 3},
                      CsvTableCase{"a line of notes one cell short of the header", "Exported by Bob, 2024-05-01\nFirst,Last,Link\nAda,Quill,a\n",
                                   QLatin1Char(','), {"First", "Last", "Link"}, 3}),
    [](const ::testing::TestParamInfo<CsvTableCase> &info) { return std::to_string(info.index); });

struct ProfileLinkCase
{
    const char *text;
    // The link queued and the person's key; empty when refused.
    const char *link;
    const char *key;
    LinkedInProfileLink::Refusal refusal = LinkedInProfileLink::Refusal::NotALinkedInLink;
};

class ProfileLinkTest : public ::testing::TestWithParam<ProfileLinkCase>
{
};

TEST_P(ProfileLinkTest, OneRuleForImportsTypedLinksAndResearch)
{
    LinkedInProfileLink::Refusal refusal = LinkedInProfileLink::Refusal::NotALinkedInLink;
    const std::optional<LinkedInProfileLink> profile = LinkedInProfileLink::parse(QString::fromUtf8(GetParam().text), &refusal);
    if (*GetParam().link == '\0') {
        EXPECT_FALSE(profile.has_value());
        EXPECT_EQ(refusal, GetParam().refusal);
        return;
    }
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->link(), QString::fromUtf8(GetParam().link));
    EXPECT_EQ(profile->key(), QString::fromUtf8(GetParam().key));
}

using Refusal = LinkedInProfileLink::Refusal;

INSTANTIATE_TEST_SUITE_P(
    Links, ProfileLinkTest,
    ::testing::Values(ProfileLinkCase{"https://www.linkedin.com/in/ada", "https://www.linkedin.com/in/ada", "linkedin.com/in/ada"},
                      ProfileLinkCase{" LINKEDIN.COM/IN/Ada/ ", "https://www.linkedin.com/in/Ada", "linkedin.com/in/ada"},
                      ProfileLinkCase{"https://uk.linkedin.com/in/ada?originalSubdomain=uk#top", "https://www.linkedin.com/in/ada", "linkedin.com/in/ada"},
                      ProfileLinkCase{"https://www.linkedin.com/in/noah-kim (met at Slush)", "https://www.linkedin.com/in/noah-kim", "linkedin.com/in/noah-kim"},
                      ProfileLinkCase{"https://www.linkedin.com/in/j%C3%BCrgen", "https://www.linkedin.com/in/j%C3%BCrgen", "linkedin.com/in/jürgen"},
                      ProfileLinkCase{"linkedin.com/in/Jürgen", "https://www.linkedin.com/in/Jürgen", "linkedin.com/in/jürgen"},
                      ProfileLinkCase{"https://www.linkedin.com/mwlite/in/ada", "https://www.linkedin.com/in/ada", "linkedin.com/in/ada"},
                      ProfileLinkCase{"https://sy.linkedin.com/pub/kris-marzec/a7/576/b50?trk=x", "https://www.linkedin.com/in/kris-marzec-b50576a7",
                                      "linkedin.com/in/kris-marzec-b50576a7"},
                      ProfileLinkCase{"http://www.linkedin.com/pub/ada-quill", "https://www.linkedin.com/in/ada-quill", "linkedin.com/in/ada-quill"},
                      ProfileLinkCase{"https://www.linkedin.com/in/ada/details/experience/", "https://www.linkedin.com/in/ada", "linkedin.com/in/ada"},
                      ProfileLinkCase{"https://www.linkedin.com/sales/lead/ACwAAA,NAME_SEARCH,x", "", "", Refusal::SalesNavigator},
                      ProfileLinkCase{"https://www.linkedin.com/company/acme", "", "", Refusal::NotAProfile},
                      ProfileLinkCase{"https://www.linkedin.com/redir/redirect?url=https%3A%2F%2Fevil.example", "", "", Refusal::NotAProfile},
                      ProfileLinkCase{"https://www.linkedin.com/in/", "", "", Refusal::NotAProfile},
                      ProfileLinkCase{"https://www.linkedin.com/in//x", "", "", Refusal::NotAProfile},
                      ProfileLinkCase{"https://www.linkedin.com/in/%2e%2e/company/x", "", ""},
                      ProfileLinkCase{"https://www.linkedin.com/in/../company/x", "", ""},
                      ProfileLinkCase{"https://linkedin.com\\@evil.example/in/ada", "", ""},
                      ProfileLinkCase{"https://linkedin.com@evil.example/in/ada", "", ""},
                      ProfileLinkCase{"https://linkedin.com:8080/in/ada", "", ""},
                      ProfileLinkCase{"https://www..linkedin.com/in/ada", "", ""},
                      ProfileLinkCase{"https://linkedin.com.evil.example/in/ada", "", ""},
                      ProfileLinkCase{"https://evil.example/in/linkedin.com", "", ""},
                      ProfileLinkCase{"=HYPERLINK(\"https://www.linkedin.com/in/ada\")", "", ""},
                      ProfileLinkCase{"javascript:alert('linkedin.com/in/a')", "", ""},
                      ProfileLinkCase{"ftp://linkedin.com/in/a", "", ""},
                      ProfileLinkCase{"", "", ""}),
    [](const ::testing::TestParamInfo<ProfileLinkCase> &info) { return std::to_string(info.index); });

class CsvImportTest : public ResearchFixture
{
};

TEST_F(CsvImportTest, AFileWithCrLfQuotesABlankFirstLineAndHostileCellsQueuesEachLinkOnce)
{
    signUpFounder();
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/already"))});
    const QUrl file = writeCsv(QStringLiteral("links.csv"),
                               "  \r\n"
                               "Name,\"Profile, link\",Note\r\n"
                               "Ada,https://www.linkedin.com/in/ada,x\r\n"
                               "\"Quill, Bo\",\" https://linkedin.com/in/bo \",\"said \"\"hi\"\"\"\r\n"
                               "Cy,https://evil.example/in/cy,\r\n"
                               "Di,https://linkedin.com.evil.example/in/di\r\n"
                               "Ed,javascript:alert('linkedin.com')\r\n"
                               "\r\n"
                               "Fa,https://www.linkedin.com/in/ada\r\n"
                               "Gi\r\n"
                               "Al,https://www.linkedin.com/in/already\r\n"
                               "Hu,linkedin.com/in/hu\r\n");
    const auto viewModel = makeViewModel();
    QStringList summaries;
    QObject::connect(viewModel.get(), &CSVUploadViewModel::importSummaryChanged, [&] { summaries.append(viewModel->importSummary()); });
    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(file)));
    EXPECT_EQ(viewModel->csvHeaders(), QStringList({"Name", "Profile, link", "Note"}));
    EXPECT_TRUE(viewModel->showColumnSelectorPopup());
    EXPECT_EQ(viewModel->pendingFileURL(), file);

    ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(1)));
    EXPECT_EQ(queuedLinks(), QStringList({"https://www.linkedin.com/in/already", "https://www.linkedin.com/in/ada",
                                          "https://www.linkedin.com/in/bo", "https://www.linkedin.com/in/hu"}));
    QStringList listed;
    for (const CombinedProfileData &row : viewModel->combinedProfiles()) {
        listed.append(row.linkedinUrl);
        EXPECT_EQ(row.status, QStringLiteral("Pending"));
    }
    for (const QString &imported : QStringList({"https://www.linkedin.com/in/ada", "https://www.linkedin.com/in/bo", "https://www.linkedin.com/in/hu"}))
        EXPECT_EQ(listed.count(imported), 1) << imported.toStdString();
    EXPECT_FALSE(viewModel->showColumnSelectorPopup());
    EXPECT_TRUE(viewModel->csvHeaders().isEmpty());
    EXPECT_FALSE(viewModel->showError());
    EXPECT_EQ(summaries.join(QLatin1Char('|')).toStdString(),
              "Reading “links.csv”…||Reading “links.csv”…||Added 3 people to research; 2 were already there. Skipped 4 rows: 4 without a "
              "LinkedIn profile link.");
}

TEST_F(CsvImportTest, TheImportRefusesWithoutOnboardingAndReportsEmptyAndMissingFiles)
{
    signUpFounder();
    writeFounderRow({{QStringLiteral("onboarding_completed"), false}});
    const auto viewModel = makeViewModel();
    const QUrl good = writeCsv(QStringLiteral("good.csv"), "link\nhttps://linkedin.com/in/a\n");
    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(good)));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Please complete the onboarding process before uploading files."));
    EXPECT_TRUE(viewModel->showOnboarding());
    EXPECT_TRUE(viewModel->csvHeaders().isEmpty());

    writeFounderRow();
    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(writeCsv(QStringLiteral("blank.csv"), " \n\t\r\n"))));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("CSV file is empty or contains only empty lines"));
    EXPECT_FALSE(viewModel->showColumnSelectorPopup());

    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(QUrl::fromLocalFile(files.filePath(QStringLiteral("missing.csv"))))));
    EXPECT_TRUE(viewModel->errorMessage().contains(QStringLiteral("missing.csv")));

    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(good)));
    ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(3)));
    EXPECT_EQ(viewModel->errorMessage().toStdString(), "Internal error: Invalid column selected. Import the file again and choose its column of "
                                                       "links; if it happens again, quit Dorizozo and open it again.");
    EXPECT_TRUE(viewModel->showColumnSelectorPopup()) << "a bad column leaves the choice open";
    QFile::remove(good.toLocalFile());
    ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(0)));
    EXPECT_EQ(viewModel->errorMessage().toStdString(), "The file “good.csv” couldn’t be opened: the file could not be read. Check that it is "
                                                       "still there and that your account may open it, then choose it again.")
        << "one opening, the reading's own";
    EXPECT_FALSE(viewModel->showColumnSelectorPopup());
    EXPECT_TRUE(queuedLinks().isEmpty());
}

TEST_F(CsvImportTest, ADropImportsItsOneLocalFileWhateverElseItCarries)
{
    signUpFounder();
    const auto viewModel = makeViewModel();
    const QUrl file = writeCsv(QStringLiteral("dropped.txt"), "Profile\nhttps://linkedin.com/in/dropped\n");
    viewModel->handleDroppedFiles({QUrl(QStringLiteral("https://example.com/remote.csv")), file});
    ASSERT_TRUE(waitFor([&] { return viewModel->showColumnSelectorPopup(); }));
    EXPECT_EQ(viewModel->pendingFileURL(), file);
    EXPECT_EQ(viewModel->csvHeaders(), QStringList{"Profile"});
    EXPECT_FALSE(viewModel->showError());
}

// What the intake refuses, with the words the founder reads; nothing is queued or pending.
TEST_F(CsvImportTest, TheIntakeRefusesWhatItCannotImportAndChangesNothing)
{
    signUpFounder();
    QDir(files.path()).mkdir(QStringLiteral("folder.csv"));
    const QUrl tooLarge = writeCsv(QStringLiteral("large.csv"), "link\n");
    QFile large(tooLarge.toLocalFile());
    ASSERT_TRUE(large.resize(CsvLinkFile::maxFileBytes + 1));
    const QUrl atTheLimit = writeCsv(QStringLiteral("limit.csv"), "link\n");
    ASSERT_TRUE(QFile(atTheLimit.toLocalFile()).resize(CsvLinkFile::maxFileBytes));
    const QUrl binary = writeCsv(QStringLiteral("sheet.csv"), QByteArray("PK\x03\x04\0\0link", 10));
    const QUrl first = writeCsv(QStringLiteral("first.csv"), "link\n");
    const QUrl second = writeCsv(QStringLiteral("second.csv"), "link\n");
    const struct
    {
        const char *what;
        QList<QUrl> dropped;
        QString message;
    } cases[] = {
        {"over 20 MB", {tooLarge},
         QStringLiteral("The file “large.csv” is larger than 20 MB and can’t be imported. Split it into smaller files, or keep only the column "
                        "of LinkedIn links, and import each file.")},
        {"20 MB of NUL bytes", {atTheLimit}, QStringLiteral("The file “limit.csv” isn’t a text file and can’t be imported.")},
        {"an Excel workbook renamed", {binary},
         QStringLiteral("The file “sheet.csv” is a spreadsheet workbook, not a CSV file. Open it in your spreadsheet program, save it as “CSV UTF-8” "
                        "and import that file.")},
        {"a folder", {QUrl::fromLocalFile(files.filePath(QStringLiteral("folder.csv")))}, QStringLiteral("“folder.csv” is a folder, not a CSV file.")},
        {"only a remote link", {QUrl(QStringLiteral("https://example.com/links.csv"))}, QStringLiteral("Only a CSV file on this computer can be imported.")},
        {"two files", {first, second}, QStringLiteral("Please drop one CSV file at a time.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto viewModel = makeViewModel();
        viewModel->handleDroppedFiles(c.dropped);
        ASSERT_TRUE(waitFor([&] { return viewModel->showError(); }));
        EXPECT_EQ(viewModel->errorMessage(), c.message);
        EXPECT_FALSE(viewModel->showColumnSelectorPopup());
        EXPECT_TRUE(viewModel->pendingFileURL().isEmpty());
        EXPECT_TRUE(queuedLinks().isEmpty());
    }
}

// The line of an import whose people were partly or all researched already: those count as
// researched, never as added, and a file of researched people alone says that in one clause.
TEST(CsvImportReportTest, PeopleResearchedAlreadyCountApartFromThoseAdded)
{
    struct Case
    {
        qsizetype added;
        qsizetype alreadyThere;
        qsizetype researched;
        qsizetype withoutLink;
        const char *sentence;
    };
    const Case cases[] = {
        {1, 0, 1, 0, "No one new was added: the one person in the file was researched already."},
        {3, 0, 3, 0, "No one new was added: all 3 people in the file were researched already."},
        {4, 1, 2, 0, "Added 2 people to research; 1 was already there; 2 were researched already."},
        {2, 0, 2, 1, "No one new was added; 2 were researched already. Skipped 1 row: 1 without a LinkedIn profile link."},
        {2, 0, 5, 0, "No one new was added: all 2 people in the file were researched already."},
    };
    for (const Case &row : cases) {
        CsvImportReport report;
        report.added = row.added;
        report.alreadyThere = row.alreadyThere;
        report.withoutProfileLink = row.withoutLink;
        report.countResearched(row.researched);
        EXPECT_EQ(report.sentence().toStdString(), row.sentence);
    }
}
