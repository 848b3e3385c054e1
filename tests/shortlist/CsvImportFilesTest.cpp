// Files shaped like the ones founders export (LinkedIn, spreadsheet programs in other regions,
// CRMs, hand-made lists), each imported through the long list's import and the shortlist's:
// both queue the same people and say the same about what they skipped.
#include "ResearchFixture.h"

#include "features/shortlist/InvestorTableImports.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "services/research/LinkedInProfileLink.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <QSignalSpy>
#include <QStringEncoder>

namespace csv_import_files {

QByteArray utf16WithByteOrderMark(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

QStringList queuedPeople()
{
    QStringList keys;
    for (const InvestorData &entry : ResearchQueueStore::shared().entries())
        keys.append(LinkedInProfileLink::keyOf(entry.linkedinLink));
    return keys;
}

struct ImportedFile
{
    const char *what;
    QByteArray bytes;
    QString linkColumn;
    QStringList people;
    QString summary;
};

QList<ImportedFile> importedFiles()
{
    return {
        {"LinkedIn's Connections export, notes first",
         "Notes:\r\n\"When exporting your connection data, you may notice that some of the email addresses are missing. You will only see "
         "email addresses for connections who have allowed it, https://www.linkedin.com/psettings/privacy/email.\"\r\n\r\n"
         "First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n"
         "Ada,Quill,https://www.linkedin.com/in/ada-quill,,Quill Labs,Founder,01 Mar 2024\r\n"
         "Bo,Lind,https://www.linkedin.com/in/bo-lind,bo@example.com,\"Lind, Inc.\",Partner,02 Mar 2024\r\n",
         QStringLiteral("URL"),
         {"linkedin.com/in/ada-quill", "linkedin.com/in/bo-lind"},
         QStringLiteral("Added 2 people to research.")},
        {"semicolons, a byte-order mark and CR LF, the link first",
         "\xEF\xBB\xBFLinkedIn;Name\r\nhttps://www.linkedin.com/in/ada;Quill, Ada\r\nhttps://www.linkedin.com/in/bo;Bo\r\n",
         QStringLiteral("LinkedIn"),
         {"linkedin.com/in/ada", "linkedin.com/in/bo"},
         QStringLiteral("Added 2 people to research.")},
        {"UTF-16 with tabs",
         utf16WithByteOrderMark(QStringLiteral("Name\tProfile\r\nJürgen\thttps://www.linkedin.com/in/j%C3%BCrgen\r\nAda\thttps://www.linkedin.com/in/ada\r\n")),
         QStringLiteral("Profile"),
         {"linkedin.com/in/jürgen", "linkedin.com/in/ada"},
         QStringLiteral("Added 2 people to research.")},
        {"Windows-1252",
         "Name,Link\r\nJos\xE9,https://www.linkedin.com/in/jose\r\nZo\xEB,https://www.linkedin.com/in/zo\xEB\r\n",
         QStringLiteral("Link"),
         {"linkedin.com/in/jose"},
         QStringLiteral("Added 1 person to research. Skipped 1 row: 1 whose link has letters that may be misread. Save the file as “CSV UTF-8” "
                        "from your spreadsheet program and import it again.")},
        {"every cell quoted, empty ones as \"\"",
         "\"Name\",\"Email\",\"LinkedIn\"\n\"Ada\",\"\",\"https://www.linkedin.com/in/ada\"\n\"Bo\",\"\",\"https://www.linkedin.com/in/bo\"\n",
         QStringLiteral("LinkedIn"),
         {"linkedin.com/in/ada", "linkedin.com/in/bo"},
         QStringLiteral("Added 2 people to research.")},
        {"cells over several lines",
         "Name,Note,Link\nAda,\"Met at\nSlush\",https://www.linkedin.com/in/ada\nBo,\"one\r\ntwo\r\nthree\",https://www.linkedin.com/in/bo\n",
         QStringLiteral("Link"),
         {"linkedin.com/in/ada", "linkedin.com/in/bo"},
         QStringLiteral("Added 2 people to research.")},
        {"a quote that never closes",
         "Name,Link\nAda,https://www.linkedin.com/in/ada\n\"Bo Lind,https://www.linkedin.com/in/bo\nCy,https://www.linkedin.com/in/cy\n"
         "Di \"DJ\" Ray,https://www.linkedin.com/in/di\nEd,\"https://www.linkedin.com/in/ed\"\n",
         QStringLiteral("Link"),
         {"linkedin.com/in/ada", "linkedin.com/in/cy", "linkedin.com/in/di", "linkedin.com/in/ed"},
         QStringLiteral("Added 4 people to research. Skipped 1 row: 1 with a quote that never closes (row 3).")},
        {"inch marks",
         "Name,Desk,Link\nAda,Monitor 27\",https://www.linkedin.com/in/ada\nBo,Tablet 7\",https://www.linkedin.com/in/bo\n",
         QStringLiteral("Link"),
         {"linkedin.com/in/ada", "linkedin.com/in/bo"},
         QStringLiteral("Added 2 people to research.")},
        {"one person in several forms",
         "Link\nhttps://www.linkedin.com/in/ada\nhttps://linkedin.com/in/ada/\nhttps://uk.linkedin.com/in/ada?originalSubdomain=uk\n"
         "HTTPS://WWW.LINKEDIN.COM/IN/ADA\nhttps://www.linkedin.com/in/j%C3%BCrgen\nhttps://www.linkedin.com/in/jürgen\n",
         QStringLiteral("Link"),
         {"linkedin.com/in/ada", "linkedin.com/in/jürgen"},
         QStringLiteral("Added 2 people to research; 4 were already there.")},
        {"mobile, legacy, Sales Navigator and company links",
         "Link\nhttps://www.linkedin.com/mwlite/in/ada\nhttps://www.linkedin.com/pub/bo-lind/a7/576/b50\n"
         "\"https://www.linkedin.com/sales/lead/ACwAAA123,NAME_SEARCH,abc\"\nhttps://www.linkedin.com/company/acme\n\n",
         QStringLiteral("Link"),
         {"linkedin.com/in/ada", "linkedin.com/in/bo-lind-b50576a7"},
         QStringLiteral("Added 2 people to research. Skipped 2 rows: 1 LinkedIn page that isn’t a profile, 1 Sales Navigator link. ")
             + LinkedInProfileLink::salesNavigatorSentence},
        {"a link with a note",
         "Name,Link\nNoah,https://www.linkedin.com/in/noah-kim (met at Slush)\nEmpty,\n",
         QStringLiteral("Link"),
         {"linkedin.com/in/noah-kim"},
         QStringLiteral("Added 1 person to research. Skipped 1 row: 1 without a LinkedIn profile link.")},
    };
}

class CsvImportFilesTest : public ResearchFixture
{
protected:
    // The long list's import as its screen runs it: header, column choice, summary.
    void importOnTheLongList(const QUrl &file, const ImportedFile &c)
    {
        const auto viewModel = makeViewModel();
        ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(file)));
        const qsizetype column = viewModel->csvHeaders().indexOf(c.linkColumn);
        ASSERT_GE(column, 0) << viewModel->csvHeaders().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(column)));
        EXPECT_EQ(queuedPeople().join(QLatin1Char(' ')).toStdString(), c.people.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(viewModel->importSummary().toStdString(), c.summary.toStdString());
        EXPECT_FALSE(viewModel->showError()) << viewModel->errorMessage().toStdString();
    }

    // The shortlist's "Upload CSV File" import.
    void importOnTheShortlist(const QUrl &file, const ImportedFile &c)
    {
        InvestorTableViewModel viewModel;
        ProcessingQueueManager queue{ResearchQueueStore::shared(), nullptr};
        InvestorTableImports imports{viewModel, queue, ResearchQueueStore::shared()};
        QSignalSpy reports(&imports, &InvestorTableImports::importReported);
        ASSERT_TRUE(runVoidTask(imports.loadCSVHeaders(file)));
        const qsizetype column = viewModel.csvHeaders().indexOf(c.linkColumn);
        ASSERT_GE(column, 0) << viewModel.csvHeaders().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(runVoidTask(imports.processCSVWithSelectedColumn(column)));
        EXPECT_EQ(queuedPeople().join(QLatin1Char(' ')).toStdString(), c.people.join(QLatin1Char(' ')).toStdString());
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last().first().toString().toStdString(), c.summary.toStdString());
    }
};

TEST_F(CsvImportFilesTest, BothScreensQueueTheSamePeopleAndSayWhatTheySkipped)
{
    signUpFounder();
    for (const ImportedFile &c : importedFiles()) {
        SCOPED_TRACE(c.what);
        const QUrl file = writeCsv(QStringLiteral("export.csv"), c.bytes);
        ASSERT_TRUE(ResearchQueueStore::shared().clear());
        importOnTheLongList(file, c);
        ASSERT_TRUE(ResearchQueueStore::shared().clear());
        importOnTheShortlist(file, c);
    }
}

} // namespace csv_import_files
