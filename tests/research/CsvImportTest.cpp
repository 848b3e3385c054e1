#include "ResearchFixture.h"

#include "services/research/CsvLinkFile.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

struct CsvLineCase
{
    const char *line;
    QStringList fields;
};

class CsvLineTest : public ::testing::TestWithParam<CsvLineCase>
{
};

TEST_P(CsvLineTest, ParsesLikeTheImport)
{
    EXPECT_EQ(CsvLinkFile::parseCSVLine(QString::fromUtf8(GetParam().line)), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Dialect, CsvLineTest,
    ::testing::Values(CsvLineCase{"a,b,c", {"a", "b", "c"}},
                      CsvLineCase{" a\t,  b ", {"a", "b"}},
                      CsvLineCase{"\"Smith, Ada\",x", {"Smith, Ada", "x"}},
                      CsvLineCase{"\"say \"\"hi\"\" now\"", {"say hi now"}},
                      CsvLineCase{"\"\"\"quoted\"", {"\"quoted"}},
                      CsvLineCase{"a,\"\",b,c", {"a", "\",b,c"}},
                      CsvLineCase{"a,b,", {"a", "b", ""}},
                      CsvLineCase{"", {""}},
                      CsvLineCase{"a,\"open, never closed", {"a", "open, never closed"}}));

TEST(CsvLinkFileTest, OnlyLinksABrowserMayOpenOnLinkedInAreImported)
{
    const QStringList importable = {"https://www.linkedin.com/in/ada", "http://de.linkedin.com/in/bo", "linkedin.com/in/cy",
                                    "www.linkedin.com/in/di/", "HTTPS://linkedin.com/in/ed"};
    const QStringList refused = {"https://evil.example/in/linkedin.com", "https://linkedin.com.evil.example/in/ada",
                                 "javascript:alert('linkedin.com')", "http://notlinkedin.com/in/x", "https://linkedin.com@evil.example/in/x",
                                 "LINKEDIN.COM/in/caps", "file:///tmp/linkedin.com", "Profile, link", ""};
    for (const QString &cell : importable)
        EXPECT_TRUE(CsvLinkFile::isImportableLink(cell)) << cell.toStdString();
    for (const QString &cell : refused)
        EXPECT_FALSE(CsvLinkFile::isImportableLink(cell)) << cell.toStdString();
}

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
    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(file)));
    EXPECT_EQ(viewModel->csvHeaders(), QStringList({"Name", "Profile, link", "Note"}));
    EXPECT_TRUE(viewModel->showColumnSelectorPopup());
    EXPECT_EQ(viewModel->pendingFileURL(), file);

    ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(1)));
    EXPECT_EQ(queuedLinks(), QStringList({"https://www.linkedin.com/in/already", "https://www.linkedin.com/in/ada",
                                          "https://linkedin.com/in/bo", "linkedin.com/in/hu"}));
    QStringList listed;
    for (const CombinedProfileData &row : viewModel->combinedProfiles()) {
        listed.append(row.linkedinUrl);
        EXPECT_EQ(row.status, QStringLiteral("Pending"));
    }
    for (const QString &imported : QStringList({"https://www.linkedin.com/in/ada", "https://linkedin.com/in/bo", "linkedin.com/in/hu"}))
        EXPECT_EQ(listed.count(imported), 1) << imported.toStdString();
    EXPECT_FALSE(viewModel->showColumnSelectorPopup());
    EXPECT_TRUE(viewModel->csvHeaders().isEmpty());
    EXPECT_FALSE(viewModel->showError());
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

    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(writeCsv(QStringLiteral("latin1.csv"), "link\n\xe9\xff\n"))));
    EXPECT_TRUE(viewModel->errorMessage().contains(QStringLiteral("UTF-8")));

    ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(good)));
    ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(3)));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Internal error: Invalid column selected."));
    EXPECT_TRUE(viewModel->showColumnSelectorPopup()) << "a bad column leaves the choice open";
    QFile::remove(good.toLocalFile());
    ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(0)));
    EXPECT_TRUE(viewModel->errorMessage().startsWith(QStringLiteral("Failed to process CSV file: ")));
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
        {"over 20 MB", {tooLarge}, QStringLiteral("The file “large.csv” is larger than 20 MB and can’t be imported.")},
        {"20 MB of NUL bytes", {atTheLimit}, QStringLiteral("The file “limit.csv” isn’t a text file and can’t be imported.")},
        {"not text", {binary}, QStringLiteral("The file “sheet.csv” isn’t a text file and can’t be imported.")},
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
