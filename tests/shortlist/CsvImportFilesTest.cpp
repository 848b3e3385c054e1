// Files shaped like the ones founders export (LinkedIn, spreadsheet programs in other regions and
// code pages, CRMs, hand-made lists), each imported as the founder imports it: through the long
// list's "Select CSV File", the shortlist's "Upload CSV File" and, where the file holds messages,
// the shortlist's import without research, each with the real file dialog and column chooser.
// Every import queues or stores the right people under their canonical key, with their names
// exactly as written, and ends in the line that says what it did.
#include "ResearchFixture.h"

#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "features/shortlist/InvestorTableImports.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/SkipResearchRows.h"
#include "models/CountText.h"
#include "models/SidebarSelection.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/research/CsvFileNotice.h"
#include "services/research/LinkedInProfileLink.h"
#include "services/research/ResearchQueueStore.h"
#include "support/FileDialogs.h"
#include "support/RunTask.h"
#include "support/StoppedBackend.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"
#include "ui/SheetDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

namespace csv_import_files {

// Makes the UTF-16 file of the table. In little-endian order the mark is the bytes FF FE at the
// very start, followed by two bytes for each of the characters used here.
QByteArray utf16WithByteOrderMark(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The call gives a temporary that refers to the encoder; turning it into the returned byte
    // array does the actual encoding, while the encoder is still alive.
    return encoder(text);
}

// Replaces the long list's check for Python with an immediate yes, so the imports do not depend on
// what is installed where the tests run.
QCoro::Task<bool> pythonFound()
{
    co_return true;
}

// Takes the query by value, so the coroutine keeps its own copy for as long as the request runs.
// The tests build a query step by step in a local variable and pass it through here to runTask.
QCoro::Task<BackendResult<QueryResponse>> executeQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

// In lower case, as the filters on user_id and the expected rows use it. It needs a signed-in
// founder, since it reads the value of the current user directly.
QString founderId()
{
    return AuthService::shared().currentUser().value().id.toLower();
}

// Reduces each queued link to the person's key and keeps the queue's order. Nothing is sorted, so
// the lists of people expected in the queue must follow the order of the file.
QStringList queuedPeople()
{
    QStringList keys;
    for (const InvestorData &entry : ResearchQueueStore::shared().entries())
        keys.append(LinkedInProfileLink::keyOf(entry.linkedinLink));
    return keys;
}

// The founder's shortlist rows, each as "<person's key> <what the line makes of the row>", sorted.
QStringList storedRows(const QString &columns, const std::function<QString(const QJsonObject &row)> &line)
{
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    // The profile address is put in front of the requested columns because each line starts with
    // the key made from it. The callers name only what their own line function reads.
    query.select(QStringLiteral("profile_url, ") + columns).eq(QStringLiteral("user_id"), founderId()).order(QStringLiteral("id"));
    const auto answer = runTask(query.selectAll());
    QStringList rows;
    // A failed read is reported here and gives an empty list. The explicit failure keeps "could
    // not be read" apart from "no one is stored", which would look the same to the caller.
    if (!answer || !answer->ok()) {
        ADD_FAILURE() << "the shortlist rows could not be read";
        return rows;
    }
    for (const QJsonValue &row : answer->value()) {
        const QJsonObject stored = row.toObject();
        rows.append(LinkedInProfileLink::keyOf(stored.value(QStringLiteral("profile_url")).toString()) + QLatin1Char(' ') + line(stored));
    }
    // Sorting compares character codes, so expected lists have to be written in that order:
    // "linkedin.com/in/çağrı-öztürk" comes after "linkedin.com/in/deniz-kaya", because ç has a
    // higher code than the plain letters.
    rows.sort();
    return rows;
}

// The founder's shortlist rows as "<person's key> <name>", sorted.
QStringList storedPeople()
{
    // The name is taken exactly as stored, so a letter read in the wrong code page shows up in the
    // comparison.
    return storedRows(QStringLiteral("name"), [](const QJsonObject &row) { return row.value(QStringLiteral("name")).toString(); });
}

// The founder's shortlist rows as "<person's key> <connection message> / <cold message>", sorted.
QStringList storedMessages()
{
    return storedRows(QStringLiteral("linkedin_connection_request, linkedin_coldoutreach"), [](const QJsonObject &row) {
        // An empty or absent message leaves its side of the slash blank, so a message stored in
        // the wrong column can be told from one that is missing.
        return row.value(QStringLiteral("linkedin_connection_request")).toString() + QStringLiteral(" / ")
               + row.value(QStringLiteral("linkedin_coldoutreach")).toString();
    });
}

// Deletes the founder's own rows alone, by the user_id filter. The files of the table share people
// such as linkedin.com/in/ada; rows left behind would make the next file's imports report them as
// already on the shortlist.
void forgetStoredPeople()
{
    BackendQuery removal = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    removal.deleteRows().eq(QStringLiteral("user_id"), founderId());
    const auto removed = runTask(executeQuery(removal));
    ASSERT_TRUE(removed && removed->ok());
}

// Makes one string of a list, so a failed comparison prints both sides as readable text and a
// difference in order, number or spelling shows at once.
std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// What an import is expected to do: who it queues or stores, and the line it ends in.
struct Outcome
{
    // Bare keys in file order for the research imports; key and name, sorted, for the import
    // without research.
    QStringList people;
    QString summary;
};

// The four columns of the import without research, by the names the chooser shows them under.
struct MessageColumns
{
    // For a file without a header these are the cells of its first line, as in "Ada Quill", "Hi
    // Ada" and "Coffee?", because that line is what the chooser shows as names. The same line must
    // still be imported as a person.
    QString name;
    QString connectionMessage;
    QString coldMessage;
};

// Filled by position in the table below. The members that follow the research outcome have
// defaults, so a plain file stops there; a member added in the middle would shift the values of
// each longer row, so new ones belong at the end.
struct ImportedFile
{
    const char *what;
    // The raw content of the file, not text, because many rows are in a code page or mix two. A
    // literal is split after some hexadecimal escapes, as in "L\xE9" "a", since a following a to f
    // would be taken as part of the escape.
    QByteArray bytes;
    // The text on the chooser's row, matched exactly. For a list without a header it is the first
    // link itself.
    QString linkColumn;
    // The research imports of both screens (the people by key).
    Outcome queued;
    // The import without research (the people by key and name), when the file holds messages.
    std::optional<MessageColumns> messages = std::nullopt;
    // Read only when the message columns are given. Where a file names one person several times,
    // the first row wins: of "Ada Quill", "Ada Q." and "Ada" the stored name is "Ada Quill", and
    // the other two count as already there.
    Outcome stored = {};
    // The lines of the same file imported once more, when the table asks for them.
    QString queuedAgain = {};
    // An empty text means no second run for that kind of import. In the file with Ada three times
    // and Bo once, the second research import finds 4 already there, while the second import of
    // messages reports 2 already there, the repeats within the file, and 2 already on the
    // shortlist.
    QString storedAgain = {};
    // What the chooser shows as it opens of how the file's bytes were read: the code page it
    // guessed for the lines that are no UTF-8, none for a file all UTF-8, and the note.
    struct
    {
        // When this is empty, the chooser must show neither the notice nor the list of code pages,
        // so a row that leaves it out still checks something.
        QString codePage;
        QString note;
    } notice = {};
    // The messages the import without research stores, as "<person's key> <connection message> /
    // <cold message>", sorted, when the table compares them with the file's text.
    QStringList storedMessages = {};
};

// A Turkish spreadsheet's export in Windows-1254: names, a company and messages in Turkish letters.
const QByteArray turkishExport =
    "Ad,\xDEirket,Profil,Ba\xF0lant\xFD mesaj\xFD,So\xF0uk mesaj\r\n"
    "Ay\xFE" "e Y\xFDlmaz,I\xFE\xFDk Yaz\xFDl\xFDm,https://www.linkedin.com/in/ayse-yilmaz,Merhaba Ay\xFE" "e,Kahve i\xE7" "elim mi?\r\n"
    "\xC7" "a\xF0r\xFD \xD6zt\xFCrk,G\xFCne\xFE A.\xDE.,https://www.linkedin.com/in/\xE7" "a\xF0r\xFD-\xF6zt\xFCrk,Selam \xC7" "a\xF0r\xFD,\xC7" "ay?\r\n"
    "Deniz Kaya,Kaya Holding,https://www.linkedin.com/in/deniz-kaya,Hi Deniz,Coffee?\r\n";

// Shared by the files whose headers use these same English names; the link column is given
// separately because it varies between them.
const MessageColumns connectAndCold{QStringLiteral("Name"), QStringLiteral("Connect"), QStringLiteral("Cold")};

// One row for each shape of file. A row that needs a late member but not those before it fills the
// gap with empties: the Windows-1252 file gives std::nullopt, {}, {}, {} for the messages, the
// stored outcome and the two lines of a second run, and then its code page. The people of a row
// without messages are checked through the two research imports alone.
QList<ImportedFile> importedFiles()
{
    // The counts follow from the canonical keys. In "one person in several forms", four links lead
    // to ada and two to jürgen, so six rows give 2 added and 6 - 2 = 4 already there. A legacy
    // link has its parts turned round: /pub/bo-lind/a7/576/b50 becomes bo-lind-b50576a7. The NUL
    // byte of the last file is appended as an array of its own, because a literal converted to
    // QByteArray ends at its first NUL.
    return {
        {"LinkedIn's Connections export, notes first",
         "Notes:\r\n\"When exporting your connection data, you may notice that some of the email addresses are missing. You will only see "
         "email addresses for connections who have allowed it, https://www.linkedin.com/psettings/privacy/email.\"\r\n\r\n"
         "First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n"
         "Ada,Quill,https://www.linkedin.com/in/ada-quill,,Quill Labs,Founder,01 Mar 2024\r\n"
         "Bo,Lind,https://www.linkedin.com/in/bo-lind,bo@example.com,\"Lind, Inc.\",Partner,02 Mar 2024\r\n",
         QStringLiteral("URL"),
         {{"linkedin.com/in/ada-quill", "linkedin.com/in/bo-lind"}, QStringLiteral("Added 2 people to research.")}},
        {"semicolons, a byte-order mark and CR LF, the link first",
         "\xEF\xBB\xBFLinkedIn;Name\r\nhttps://www.linkedin.com/in/ada;Quill, Ada\r\nhttps://www.linkedin.com/in/bo;Bo\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada", "linkedin.com/in/bo"}, QStringLiteral("Added 2 people to research.")}},
        {"UTF-16 with tabs",
         utf16WithByteOrderMark(QStringLiteral("Name\tProfile\r\nJürgen\thttps://www.linkedin.com/in/j%C3%BCrgen\r\nAda\thttps://www.linkedin.com/in/ada\r\n")),
         QStringLiteral("Profile"),
         {{"linkedin.com/in/jürgen", "linkedin.com/in/ada"}, QStringLiteral("Added 2 people to research.")}},
        {"Windows-1252",
         "Name,Link\r\nJos\xE9,https://www.linkedin.com/in/jose\r\nZo\xEB,https://www.linkedin.com/in/zo\xEB\r\n",
         QStringLiteral("Link"),
         {{"linkedin.com/in/jose", "linkedin.com/in/zoë"}, QStringLiteral("Added 2 people to research.")},
         std::nullopt, {}, {}, {}, {QStringLiteral("windows-1252")}},
        {"every cell quoted, empty ones as \"\"",
         "\"Name\",\"Email\",\"LinkedIn\"\n\"Ada\",\"\",\"https://www.linkedin.com/in/ada\"\n\"Bo\",\"\",\"https://www.linkedin.com/in/bo\"\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada", "linkedin.com/in/bo"}, QStringLiteral("Added 2 people to research.")}},
        {"messages over several lines",
         "Name,Connect,Link,Cold\nAda Quill,\"Hi Ada,\nglad to connect\",https://www.linkedin.com/in/ada,\"Cold \"\"one\"\"\"\n"
         "Bo Lind,\"one\r\ntwo\r\nthree\",https://www.linkedin.com/in/bo,Cold\n",
         QStringLiteral("Link"),
         {{"linkedin.com/in/ada", "linkedin.com/in/bo"}, QStringLiteral("Added 2 people to research.")},
         connectAndCold,
         {{"linkedin.com/in/ada Ada Quill", "linkedin.com/in/bo Bo Lind"}, QStringLiteral("Added 2 people to your shortlist with your messages.")}},
        {"a quote that never closes",
         "Name,Link\nAda,https://www.linkedin.com/in/ada\n\"Bo Lind,https://www.linkedin.com/in/bo\nCy,https://www.linkedin.com/in/cy\n"
         "Di \"DJ\" Ray,https://www.linkedin.com/in/di\nEd,\"https://www.linkedin.com/in/ed\"\n",
         QStringLiteral("Link"),
         {{"linkedin.com/in/ada", "linkedin.com/in/cy", "linkedin.com/in/di", "linkedin.com/in/ed"},
          QStringLiteral("Added 4 people to research. Skipped 1 row: 1 with a quote that never closes (line 3).")}},
        {"inch marks",
         "Name,Desk,Link\nAda,Monitor 27\",https://www.linkedin.com/in/ada\nBo,Tablet 7\",https://www.linkedin.com/in/bo\n",
         QStringLiteral("Link"),
         {{"linkedin.com/in/ada", "linkedin.com/in/bo"}, QStringLiteral("Added 2 people to research.")}},
        {"an unclosed quote followed by inch marks",
         "Name,Desk,LinkedIn,Connect,Cold\r\n\"Bo Lind,Tablet,https://www.linkedin.com/in/bo,Hi Bo,Coffee?\r\n"
         "Cy Ray,Desk,https://www.linkedin.com/in/cy,Hi Cy,Coffee?\r\nDi Fox,Monitor 27\",https://www.linkedin.com/in/di,Hi Di,Coffee?\r\n"
         "Ed Oak,Tablet 7\" wide,https://www.linkedin.com/in/ed,Hi Ed,Coffee?\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/cy", "linkedin.com/in/di", "linkedin.com/in/ed"},
          QStringLiteral("Added 3 people to research. Skipped 1 row: 1 with a quote that never closes (line 2).")},
         connectAndCold,
         {{"linkedin.com/in/cy Cy Ray", "linkedin.com/in/di Di Fox", "linkedin.com/in/ed Ed Oak"},
          QStringLiteral("Added 3 people to your shortlist with your messages. Skipped 1 row: 1 with a quote that never closes (line 2).")}},
        {"one person in several forms",
         "Link\nhttps://www.linkedin.com/in/ada\nhttps://linkedin.com/in/ada/\nhttps://uk.linkedin.com/in/ada?originalSubdomain=uk\n"
         "HTTPS://WWW.LINKEDIN.COM/IN/ADA\nhttps://www.linkedin.com/in/j%C3%BCrgen\nhttps://www.linkedin.com/in/jürgen\n",
         QStringLiteral("Link"),
         {{"linkedin.com/in/ada", "linkedin.com/in/jürgen"}, QStringLiteral("Added 2 people to research; 4 were already there.")}},
        {"the same person in three forms, and the file again",
         "LinkedIn,Name,Connect,Cold\r\nhttps://www.linkedin.com/in/Ada-Quill,Ada Quill,Hi Ada,Coffee?\r\n"
         "https://uk.linkedin.com/in/ada-quill?originalSubdomain=uk,Ada Q.,Hi again,Tea?\r\nlinkedin.com/in/ada-quill/,Ada,Hey,Lunch?\r\n"
         "https://www.linkedin.com/in/bo,Bo Lind,Hi Bo,Coffee?\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada-quill", "linkedin.com/in/bo"}, QStringLiteral("Added 2 people to research; 2 were already there.")},
         connectAndCold,
         {{"linkedin.com/in/ada-quill Ada Quill", "linkedin.com/in/bo Bo Lind"},
          QStringLiteral("Added 2 people to your shortlist with your messages; 2 were already there.")},
         QStringLiteral("No one new was added; 4 were already there."),
         QStringLiteral("No one new was added; 2 were already there; 2 were already on your shortlist.")},
        {"mobile, legacy, Sales Navigator and company links",
         "Link\nhttps://www.linkedin.com/mwlite/in/ada\nhttps://www.linkedin.com/pub/bo-lind/a7/576/b50\n"
         "\"https://www.linkedin.com/sales/lead/ACwAAA123,NAME_SEARCH,abc\"\nhttps://www.linkedin.com/company/acme\n\n",
         QStringLiteral("Link"),
         {{"linkedin.com/in/ada", "linkedin.com/in/bo-lind-b50576a7"},
          QStringLiteral("Added 2 people to research. Skipped 2 rows: 1 LinkedIn page that isn’t a profile, 1 Sales Navigator link. ")
              + LinkedInProfileLink::salesNavigatorSentence}},
        {"a link with a note",
         "Name,Link\nNoah,https://www.linkedin.com/in/noah-kim (met at Slush)\nEmpty,\n",
         QStringLiteral("Link"),
         {{"linkedin.com/in/noah-kim"}, QStringLiteral("Added 1 person to research. Skipped 1 row: 1 without a LinkedIn profile link.")}},
        {"a header-less list of links",
         "https://www.linkedin.com/in/ada\r\nhttps://www.linkedin.com/in/bo\r\nhttps://www.linkedin.com/in/cy\r\n",
         QStringLiteral("https://www.linkedin.com/in/ada"),
         {{"linkedin.com/in/ada", "linkedin.com/in/bo", "linkedin.com/in/cy"}, QStringLiteral("Added 3 people to research.")}},
        {"a header-less file of messages",
         "https://www.linkedin.com/in/ada,Ada Quill,Hi Ada,Coffee?\nhttps://www.linkedin.com/in/bo,Bo Lind,Hi Bo,Tea?\n",
         QStringLiteral("https://www.linkedin.com/in/ada"),
         {{"linkedin.com/in/ada", "linkedin.com/in/bo"}, QStringLiteral("Added 2 people to research.")},
         MessageColumns{QStringLiteral("Ada Quill"), QStringLiteral("Hi Ada"), QStringLiteral("Coffee?")},
         {{"linkedin.com/in/ada Ada Quill", "linkedin.com/in/bo Bo Lind"}, QStringLiteral("Added 2 people to your shortlist with your messages.")}},
        {"a title a spreadsheet padded with commas",
         "Investors to meet,,,\r\nName,LinkedIn,Connect,Cold\r\nAda Quill,https://www.linkedin.com/in/ada,Hi Ada,Coffee?\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada"}, QStringLiteral("Added 1 person to research.")},
         connectAndCold,
         {{"linkedin.com/in/ada Ada Quill"}, QStringLiteral("Added 1 person to your shortlist with your messages.")}},
        {"a line of notes one cell narrower than the header",
         "Exported by Bob, 2024-05-01\r\nFirst Name,Last Name,LinkedIn\r\nAda,Quill,https://www.linkedin.com/in/ada\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada"}, QStringLiteral("Added 1 person to research.")}},
        {"one stray byte in a UTF-8 export with accented names, and a Windows apostrophe",
         "Name,LinkedIn,Connect,Cold\r\nJos\xC3\xA9 Mu\xC3\xB1oz,https://www.linkedin.com/in/jose-munoz,Hola Jos\xC3\xA9,\xC2\xBFUn caf\xC3\xA9?\r\n"
         "Zo\xC3\xAB Bront\xC3\xAB,https://www.linkedin.com/in/zoe-bronte,Hi Zo\xC3\xAB,Let\x92s meet?\r\n"
         "Bj\xF6rn Ek,https://www.linkedin.com/in/bjorn-ek,Hej,Fika?\r\n"
         "\xC5\x81ukasz Wi\xC5\x9Bniewski,https://www.linkedin.com/in/lukasz,Cze\xC5\x9B\xC4\x87,Kawa?\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/jose-munoz", "linkedin.com/in/zoe-bronte", "linkedin.com/in/bjorn-ek", "linkedin.com/in/lukasz"},
          QStringLiteral("Added 4 people to research.")},
         connectAndCold,
         {{"linkedin.com/in/bjorn-ek Björn Ek", "linkedin.com/in/jose-munoz José Muñoz", "linkedin.com/in/lukasz Łukasz Wiśniewski",
           "linkedin.com/in/zoe-bronte Zoë Brontë"},
          QStringLiteral("Added 4 people to your shortlist with your messages.")},
         {}, {},
         {QStringLiteral("windows-1252")}},
        {"an ASCII export with one lone no-break space",
         "Name,LinkedIn,Connect,Cold\r\nAda Quill,https://www.linkedin.com/in/ada-quill,Hi Ada,Coffee at\xA0" "10?\r\n"
         "Bo Lind,https://www.linkedin.com/in/bo-lind,Hi Bo,Tea?\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada-quill", "linkedin.com/in/bo-lind"}, QStringLiteral("Added 2 people to research.")},
         connectAndCold,
         {{"linkedin.com/in/ada-quill Ada Quill", "linkedin.com/in/bo-lind Bo Lind"}, QStringLiteral("Added 2 people to your shortlist with your messages.")},
         {}, {},
         {{}, QStringLiteral("1 no-break space (line 2) isn’t saved as UTF-8; it is read as the no-break space it stands for.")}},
        {"three Windows apostrophes on one line, below a message over three lines",
         "Name,LinkedIn,Connect,Cold\r\nAda Quill,https://www.linkedin.com/in/ada-quill,\"Hi Ada,\r\nlong time\r\nno see\",Coffee?\r\n"
         "Bo Lind,https://www.linkedin.com/in/bo-lind,Hi Bo,Tea?\r\n"
         "Cy Moss,https://www.linkedin.com/in/cy-moss,Hi Cy,It\x92s Cy\x92s turn\x92\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada-quill", "linkedin.com/in/bo-lind", "linkedin.com/in/cy-moss"}, QStringLiteral("Added 3 people to research.")},
         connectAndCold,
         {{"linkedin.com/in/ada-quill Ada Quill", "linkedin.com/in/bo-lind Bo Lind", "linkedin.com/in/cy-moss Cy Moss"},
          QStringLiteral("Added 3 people to your shortlist with your messages.")},
         {}, {},
         {{}, QStringLiteral("3 punctuation marks aren’t saved as UTF-8; each is read as the mark it stands for: 3 apostrophes (line 6).")}},
        {"a Windows-1250 file with Polish names",
         "Imi\xEA i nazwisko,Profil,Zaproszenie,Wiadomo\x9C\xE6\r\n"
         "\xA3ukasz Wi\x9Cniewski,https://www.linkedin.com/in/lukasz-wisniewski,Cze\x9C\xE6 \xA3ukasz,Kawa?\r\n"
         "Anna Nowak,https://www.linkedin.com/in/anna-nowak,Dzie\xF1 dobry,Kawa?\r\n"
         "Ewa Kowalska,https://www.linkedin.com/in/ewa-kowalska,Hi Ewa,Coffee?\r\n",
         QStringLiteral("Profil"),
         {{"linkedin.com/in/lukasz-wisniewski", "linkedin.com/in/anna-nowak", "linkedin.com/in/ewa-kowalska"}, QStringLiteral("Added 3 people to research.")},
         std::nullopt, {}, {}, {}, {QStringLiteral("windows-1250")}},
        {"a Cyrillic Windows-1251 file",
         "Name,URL,Connect,Cold\r\n\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2,https://www.linkedin.com/in/ivan-petrov,\xCF\xF0\xE8\xE2\xE5\xF2,Coffee?\r\n"
         "Olga Ivanova,https://www.linkedin.com/in/olga-ivanova,Hi Olga,Coffee?\r\n"
         "Dmitry,https://www.linkedin.com/in/\xE4\xEC\xE8\xF2\xF0\xE8\xE9,Hi,Coffee?\r\n",
         QStringLiteral("URL"),
         {{"linkedin.com/in/ivan-petrov", "linkedin.com/in/olga-ivanova", "linkedin.com/in/дмитрий"}, QStringLiteral("Added 3 people to research.")},
         std::nullopt, {}, {}, {}, {QStringLiteral("windows-1251")}},
        {"a Czech Windows-1250 export",
         "Jm\xE9no,Profil,Zpr\xE1va k \x9E\xE1" "dosti,Druh\xE1 zpr\xE1va\r\n"
         "Ji\xF8\xED Dvo\xF8\xE1k,https://www.linkedin.com/in/jiri-dvorak,Dobr\xFD den pane Dvo\xF8\xE1ku,M\xE1te \xE8" "as na k\xE1vu?\r\n"
         "Tom\xE1\x9A \xC8" "ern\xFD,https://www.linkedin.com/in/tom\xE1\x9A-\xE8" "ern\xFD,Ahoj Tom\xE1\x9Ai,P\xF9jdeme na ob\xEC" "d?\r\n"
         "Eva Mal\xE1,https://www.linkedin.com/in/eva-mala,Hi Eva,Coffee?\r\n",
         QStringLiteral("Profil"),
         {{"linkedin.com/in/jiri-dvorak", "linkedin.com/in/tomáš-černý", "linkedin.com/in/eva-mala"}, QStringLiteral("Added 3 people to research.")},
         MessageColumns{QStringLiteral("Jméno"), QStringLiteral("Zpráva k žádosti"), QStringLiteral("Druhá zpráva")},
         {{"linkedin.com/in/eva-mala Eva Malá", "linkedin.com/in/jiri-dvorak Jiří Dvořák", "linkedin.com/in/tomáš-černý Tomáš Černý"},
          QStringLiteral("Added 3 people to your shortlist with your messages.")},
         {}, {},
         {QStringLiteral("windows-1250")},
         {"linkedin.com/in/eva-mala Hi Eva / Coffee?", "linkedin.com/in/jiri-dvorak Dobrý den pane Dvořáku / Máte čas na kávu?",
          "linkedin.com/in/tomáš-černý Ahoj Tomáši / Půjdeme na oběd?"}},
        {"a Turkish Windows-1254 export",
         turkishExport,
         QStringLiteral("Profil"),
         {{"linkedin.com/in/ayse-yilmaz", "linkedin.com/in/çağrı-öztürk", "linkedin.com/in/deniz-kaya"}, QStringLiteral("Added 3 people to research.")},
         MessageColumns{QStringLiteral("Ad"), QStringLiteral("Bağlantı mesajı"), QStringLiteral("Soğuk mesaj")},
         {{"linkedin.com/in/ayse-yilmaz Ayşe Yılmaz", "linkedin.com/in/deniz-kaya Deniz Kaya", "linkedin.com/in/çağrı-öztürk Çağrı Öztürk"},
          QStringLiteral("Added 3 people to your shortlist with your messages.")},
         {}, {},
         {QStringLiteral("windows-1254")},
         {"linkedin.com/in/ayse-yilmaz Merhaba Ayşe / Kahve içelim mi?", "linkedin.com/in/deniz-kaya Hi Deniz / Coffee?",
          "linkedin.com/in/çağrı-öztürk Selam Çağrı / Çay?"}},
        {"an ASCII file with a name of two Windows-1252 letters and a line mixing Windows-1252 and UTF-8",
         "Name,LinkedIn,Connect,Cold\r\n"
         "Ada Quill,https://www.linkedin.com/in/ada-quill,Hi Ada,Coffee?\r\n"
         "L\xE9" "a M\xFCller,https://www.linkedin.com/in/lea-muller,Salut L\xE9" "a,Caf\xE9?\r\n"
         "Bj\xF6rn Ek,https://www.linkedin.com/in/bj\xC3\xB6rn-ek,Hej Bj\xC3\xB6rn,Fika p\xC3\xA5 fredag?\r\n",
         QStringLiteral("LinkedIn"),
         {{"linkedin.com/in/ada-quill", "linkedin.com/in/lea-muller", "linkedin.com/in/björn-ek"}, QStringLiteral("Added 3 people to research.")},
         connectAndCold,
         {{"linkedin.com/in/ada-quill Ada Quill", "linkedin.com/in/björn-ek Björn Ek", "linkedin.com/in/lea-muller Léa Müller"},
          QStringLiteral("Added 3 people to your shortlist with your messages.")},
         {}, {},
         {QStringLiteral("windows-1252")},
         {"linkedin.com/in/ada-quill Hi Ada / Coffee?", "linkedin.com/in/björn-ek Hej Björn / Fika på fredag?",
          "linkedin.com/in/lea-muller Salut Léa / Café?"}},
        {"one trailing NUL byte",
         QByteArray("Name,Link\nAda,https://www.linkedin.com/in/ada\n") + QByteArray(1, '\0'),
         QStringLiteral("Link"),
         {{"linkedin.com/in/ada"}, QStringLiteral("Added 1 person to research.")}},
    };
}

// What a test does on the screen right after the chooser's last Confirm, while the file is read.
using WhileImporting = std::function<void(QWidget &screen)>;

// The dialog's own Cancel button, as the founder who changed their mind clicks it.
void cancel(QFileDialog *dialog)
{
    // Goes through the dialog's button box and not through its window functions, so the same
    // signals run as for a real click. The box must be among the dialog's child widgets for this
    // to work.
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Looks at dialogs below the given screen and counts only visible ones, so a dialog object that is
// hidden, perhaps waiting to be deleted, is not mistaken for an open one.
bool showsFileDialog(const QWidget &screen)
{
    const QList<QFileDialog *> dialogs = screen.findChildren<QFileDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](const QFileDialog *dialog) { return dialog->isVisible(); });
}

class CsvImportFilesTest : public ResearchFixture
{
protected:
    // The base goes first, and then a founder is signed up, because the helpers above read the
    // current user and the screens work on that founder's rows.
    void SetUp() override
    {
        ResearchFixture::SetUp();
        signUpFounderWithCompanyDetails();
    }

    // The chooser's rows showing the columns' names, clicked in order (the skip box first for
    // four), each confirmed.
    static void chooseColumns(QWidget *chooser, const QStringList &columns)
    {
        // Four columns mean the import with messages, which the skip box turns on; a single column
        // leaves the box alone and queues for research. The order has to match the chooser's
        // questions: link, name, connection message, cold message.
        if (columns.size() == 4)
            QTest::mouseClick(chooser->findChild<QAbstractButton *>(QStringLiteral("skipResearchToggle")), Qt::LeftButton);
        // The rows are collected once, after the box was clicked, and used again for each
        // question. This relies on the chooser keeping the same row buttons from one question to
        // the next.
        const QList<QAbstractButton *> rows = chooser->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^columnRow_")));
        // Gathered only for the failure message, which then lists what the chooser did offer. That
        // helps most with a wrongly decoded header.
        QStringList shown;
        for (const QAbstractButton *row : rows)
            shown.append(row->text());
        for (const QString &column : columns) {
            // Matches the whole text, so "Name" does not pick "First Name". Should two columns
            // have the same text, the first is taken.
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const QAbstractButton *each) { return each->text() == column; });
            // ASSERT leaves this function alone and not the test, which is why the callers wrap
            // the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_NE(row, rows.end()) << column.toStdString() << " is not among the columns shown: " << joined(shown);
            QTest::mouseClick(*row, Qt::LeftButton);
            QTest::mouseClick(chooser->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        }
    }

    // "Select CSV File" (or "Add More Investors" over a queue), the file dialog, the column chooser.
    void importOnTheLongList(const QUrl &file, const QString &linkColumn, QString &line, const WhileImporting &whileImporting = {})
    {
        // Declared before the screen that is given its address, so it is destroyed after the
        // screen.
        SidebarSelection selection;
        CSVUploadView screen(&selection);
        // Set before the first click, so the real check for Python is not what answers during the
        // import.
        screen.controller()->setPythonCheck(pythonFound);
        screen.resize(1200, 800);
        screen.show();
        // The button depends on the queue: an empty one offers the selection of a file, a filled
        // one offers to add more. The second run of a file therefore takes the other button
        // without the test having to say so.
        const QString button = ResearchQueueStore::shared().entries().isEmpty() ? QStringLiteral("selectCsvFileButton") : QStringLiteral("addMoreInvestorsButton");
        QTest::mouseClick(screen.findChild<QAbstractButton *>(button), Qt::LeftButton);
        QFileDialog *dialog = FileDialogs::waitForActive();
        ASSERT_NE(dialog, nullptr);
        FileDialogs::accept(dialog, file.toLocalFile());
        QWidget *chooser = nullptr;
        // Waits for a sheet that already has its first column row, since the file is read before
        // its columns can be listed. If none comes, the controller's error message is printed as
        // the likely cause.
        ASSERT_TRUE(waitFor([&] {
            chooser = SheetDialog::topmostOver(screen.window());
            return chooser && chooser->findChild<QAbstractButton *>(QStringLiteral("columnRow_0"));
        })) << screen.controller()->viewModel()->errorMessage().toStdString();
        // Runs before a column is chosen, so a callback may change the code page here and the rows
        // are then looked up by their new names.
        if (onChooser) {
            ASSERT_NO_FATAL_FAILURE(onChooser(chooser, false));
        }
        ASSERT_NO_FATAL_FAILURE(chooseColumns(chooser, {linkColumn}));
        // Placed between the last confirmation and the wait for the result. A callback may itself
        // wait until the import is done; the wait below then finds its condition already met.
        if (whileImporting) {
            ASSERT_NO_FATAL_FAILURE(whileImporting(screen));
        }
        auto *summary = screen.findChild<NoticeStrip *>(QStringLiteral("csvImportSummary"));
        // A line starting with "Reading" is progress and not yet a result. Visibility is asked
        // relative to the screen, so the strip counts as shown when neither it nor a parent below
        // the screen is hidden.
        ASSERT_TRUE(waitFor([&] { return summary->isVisibleTo(&screen) && !summary->message().startsWith(QStringLiteral("Reading")); }));
        // A result line alone does not prove success, so the controller must not be showing an
        // error beside it.
        EXPECT_FALSE(screen.controller()->viewModel()->showError()) << screen.controller()->viewModel()->errorMessage().toStdString();
        // Copied out because the screen, with its strip, is destroyed when this function returns.
        line = summary->message();
    }

    // "Add Investors", "Upload CSV File", the file dialog and the chooser: one column queues the
    // links for research, four store the rows with the founder's messages.
    void importOnTheShortlist(const QUrl &file, const QStringList &columns, QString &line, const WhileImporting &whileImporting = {})
    {
        InvestorTableView screen;
        screen.resize(1400, 900);
        screen.show();
        // The first load has to end before the import begins. Otherwise the wait at the end could
        // not tell that load from a reload caused by the import.
        ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }));
        QTest::mouseClick(screen.findChild<QAbstractButton *>(QStringLiteral("addInvestorsButton")), Qt::LeftButton);
        ASSERT_TRUE(screen.addInvestorsTriagePopup() && screen.addInvestorsTriagePopup()->isPresented());
        QTest::mouseClick(screen.addInvestorsTriagePopup()->findChild<QAbstractButton *>(QStringLiteral("uploadCsvOption")), Qt::LeftButton);
        QFileDialog *dialog = FileDialogs::waitForActive();
        ASSERT_NE(dialog, nullptr);
        FileDialogs::accept(dialog, file.toLocalFile());
        // The chooser is reached through the screen here, while the long list finds its own as the
        // topmost sheet. The screen may not have made one yet, so the pointer is tested first.
        ASSERT_TRUE(waitFor([&] { return screen.columnSelector() && screen.columnSelector()->isPresented(); }));
        // Passes true because this chooser is expected to offer the skip box as well.
        if (onChooser) {
            ASSERT_NO_FATAL_FAILURE(onChooser(screen.columnSelector(), true));
        }
        ASSERT_NO_FATAL_FAILURE(chooseColumns(screen.columnSelector(), columns));
        if (whileImporting) {
            ASSERT_NO_FATAL_FAILURE(whileImporting(screen));
        }
        auto *notice = screen.findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
        // Tells the last line from what comes before it: an empty message means nothing was said
        // yet, and "Reading" and "Storing" are progress. The second kind belongs to the import of
        // messages, which the long list does not have.
        const auto final = [&] {
            const QString message = notice->message();
            return !message.isEmpty() && !message.startsWith(QStringLiteral("Reading")) && !message.startsWith(QStringLiteral("Storing"));
        };
        // Also waits for loading to finish, so the screen is not destroyed in the middle of it and
        // the next step starts from a settled shortlist. On a timeout the last message is printed,
        // which shows how far the import came.
        ASSERT_TRUE(waitFor([&] { return final() && !screen.viewModel()->isLoading(); })) << notice->message().toStdString();
        line = notice->message();
    }

    // What the test checks on the chooser as it opens, before any column is picked; the shortlist's
    // chooser offers the import with the founder's own messages, the long list's does not.
    std::function<void(QWidget *chooser, bool offersOwnMessages)> onChooser;

    // The summary is passed separately because a second run of the same file leaves the same
    // people in the queue but ends in a different line.
    void expectQueued(const ImportedFile &c, const QString &line, const QString &summary)
    {
        EXPECT_EQ(joined(queuedPeople()), joined(c.queued.people));
        EXPECT_EQ(line.toStdString(), summary.toStdString());
    }
};

// The chooser of a file with lines in a code page says so as it opens, with the code page it
// guessed picked in its list; a file with lone punctuation bytes says what they were read as; a
// UTF-8 file's chooser says nothing of the kind. The import of messages is offered for each.
void expectFileNotice(QWidget *chooser, const ImportedFile &file, bool offersOwnMessages)
{
    // The three widgets must exist whatever the file is; only their visibility and text depend on
    // it. A renamed object therefore fails here and does not pass as "not shown".
    auto *notice = chooser->findChild<QLabel *>(QStringLiteral("codePageNotice"));
    auto *choice = chooser->findChild<QComboBox *>(QStringLiteral("codePageChoice"));
    auto *note = chooser->findChild<QLabel *>(QStringLiteral("fileReadingNote"));
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(note, nullptr);
    const bool codePage = !file.notice.codePage.isEmpty();
    // Both directions are checked, so a UTF-8 file whose chooser offered a list of code pages
    // would fail as well.
    EXPECT_EQ(notice->isVisibleTo(chooser), codePage);
    EXPECT_EQ(choice->isVisibleTo(chooser), codePage);
    if (codePage) {
        // Compares the data stored with the entry and not its label, so the wording in the list
        // may change without touching the table.
        EXPECT_EQ(choice->currentData().toString().toStdString(), file.notice.codePage.toStdString());
        // Before the founder has picked anything, the notice has to call the code page a guess;
        // after a pick it says something else, which the test of the picked code page checks.
        EXPECT_TRUE(notice->text().contains(QStringLiteral("a guess from"))) << notice->text().toStdString();
        EXPECT_FALSE(notice->text().contains(QStringLiteral("CSV UTF-8"))) << notice->text().toStdString();
    }
    EXPECT_EQ(note->isVisibleTo(chooser), !file.notice.note.isEmpty());
    // Compared even when the note is hidden, so it must be empty whenever there is nothing to say.
    EXPECT_EQ(note->text().toStdString(), file.notice.note.toStdString());
    auto *skip = chooser->findChild<QAbstractButton *>(QStringLiteral("skipResearchToggle"));
    if (!offersOwnMessages) {
        // A chooser without the box and one that hides it are both accepted here.
        EXPECT_TRUE(!skip || !skip->isVisibleTo(chooser)) << "only the shortlist imports the founder's own messages";
        return;
    }
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->isVisibleTo(chooser));
    EXPECT_TRUE(skip->isEnabled());
}

// Takes each file through three routes: queued from the long list, queued from the shortlist, and
// stored with its messages where it has them. Queue and shortlist are emptied between the routes
// and the files, since what one run leaves behind would change the counts of the next. A fatal
// failure ends the whole loop, and the trace names the file.
TEST_F(CsvImportFilesTest, EveryImportTakesTheRightPeopleAndSaysWhatItDid)
{
    for (const ImportedFile &c : importedFiles()) {
        SCOPED_TRACE(c.what);
        // Holds the row by reference. That is fine because the callback is replaced at the start
        // of each turn and is called only by the imports of that same turn.
        onChooser = [&c](QWidget *chooser, bool offersOwnMessages) { expectFileNotice(chooser, c, offersOwnMessages); };
        const QUrl file = writeCsv(QStringLiteral("export.csv"), c.bytes);
        QString line;
        for (const bool twice : {false, true}) {
            // Files without a line for a second run stop after the first.
            if (twice && c.queuedAgain.isEmpty())
                break;
            // The queue is cleared before the first run only, as || skips the call when twice is
            // true. The second run must meet the people the first one left there.
            ASSERT_TRUE(twice || ResearchQueueStore::shared().clear());
            ASSERT_NO_FATAL_FAILURE(importOnTheLongList(file, c.linkColumn, line));
            expectQueued(c, line, twice ? c.queuedAgain : c.queued.summary);
        }
        for (const bool twice : {false, true}) {
            if (twice && c.queuedAgain.isEmpty())
                break;
            ASSERT_TRUE(twice || ResearchQueueStore::shared().clear());
            // One column, so the same file takes the research route of the other screen and must
            // give the same people and the same line as the long list.
            ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(file, {c.linkColumn}, line));
            expectQueued(c, line, twice ? c.queuedAgain : c.queued.summary);
        }
        // Emptied before the import of messages, so that the queue being empty at the end proves
        // that import sent no one to research.
        ASSERT_TRUE(ResearchQueueStore::shared().clear());
        if (!c.messages)
            continue;
        // In the order the chooser asks for them; the link always comes first.
        const QStringList columns{c.linkColumn, c.messages->name, c.messages->connectionMessage, c.messages->coldMessage};
        for (const bool twice : {false, true}) {
            if (twice && c.storedAgain.isEmpty())
                break;
            ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(file, columns, line));
            // Checked after both runs against the same list: importing the file again must neither
            // add a row nor change a name.
            EXPECT_EQ(joined(storedPeople()), joined(c.stored.people));
            EXPECT_EQ(line.toStdString(), (twice ? c.storedAgain : c.stored.summary).toStdString());
            // Filled only for some files with accented messages and empty for the rest, where
            // people and summary are enough. An empty list means "not compared", not "no messages
            // expected".
            if (!c.storedMessages.isEmpty()) {
                EXPECT_EQ(joined(storedMessages()), joined(c.storedMessages));
            }
        }
        EXPECT_TRUE(ResearchQueueStore::shared().entries().isEmpty()) << "nothing stored with its messages is sent to research";
        ASSERT_NO_FATAL_FAILURE(forgetStoredPeople());
    }
}

// The chooser's list of code pages opened with the mouse, the one named reached with the arrow
// keys and taken with Return, as the founder picks it.
void pickCodePage(QWidget *chooser, const QString &codePage)
{
    // Opens the real list and walks through it with keys, so the chooser gets the signals of a
    // person's choice, which setting the index in code might not give in the same way.
    auto *choice = chooser->findChild<QComboBox *>(QStringLiteral("codePageChoice"));
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->isVisibleTo(chooser));
    // Searches the data of the entries, for example "windows-1252". A result of -1 means that the
    // code page is not in the list, which the next check reports.
    const int picked = choice->findData(codePage);
    ASSERT_GE(picked, 0) << codePage.toStdString() << " is not offered";
    QTest::mouseClick(choice, Qt::LeftButton);
    QAbstractItemView *list = choice->view();
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); })) << "the list of code pages opens";
    // Moves one entry at a time towards the target: from row 1 to row 4 takes three Down keys, and
    // the other way three Up. The bound on the steps ends the loop if a key does not move the
    // selection, and the check after it then fails instead of hanging.
    for (int step = 0; step < choice->count() && list->currentIndex().row() != picked; ++step)
        QTest::keyClick(list, list->currentIndex().row() < picked ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentIndex().row(), picked);
    QTest::keyClick(list, Qt::Key_Return);
    // Waits for the list to close before reading the choice, because the keys went to the list and
    // the box takes the value over as it closes.
    ASSERT_TRUE(waitFor([&] { return !list->isVisible(); })) << "the list of code pages closes";
    EXPECT_EQ(choice->currentData().toString().toStdString(), codePage.toStdString());
}

// Gives an empty string when the label is missing or hidden, so a test that expects a name fails
// with readable output and not on a null pointer.
QString previewedNames(QWidget *chooser)
{
    auto *names = chooser->findChild<QLabel *>(QStringLiteral("codePageNames"));
    return names && names->isVisibleTo(chooser) ? names->text() : QString();
}

// The founder who knows the file's code page better than the guess picks it in the chooser: the
// columns and the names shown change to it at once, and each import reads the file in it.
TEST_F(CsvImportFilesTest, TheCodePagePickedInTheChooserIsTheOneTheImportsReadTheFileIn)
{
    const QUrl file = writeCsv(QStringLiteral("turkish.csv"), turkishExport);
    onChooser = [](QWidget *chooser, bool) {
        // Checked at the opening of each of the two imports: the guess starts at the Turkish code
        // page again, so an earlier pick is not carried into a new chooser.
        EXPECT_TRUE(previewedNames(chooser).contains(QStringLiteral("“Ayşe Yılmaz”"))) << previewedNames(chooser).toStdString();
        ASSERT_NO_FATAL_FAILURE(pickCodePage(chooser, QStringLiteral("windows-1252")));
        const QString names = previewedNames(chooser);
        // The same bytes give other letters: FE is ş in Windows-1254 and þ in Windows-1252, and FD
        // is ı in one and ý in the other. "Ayşe Yılmaz" therefore turns into "Ayþe Yýlmaz", which
        // proves that the file was really read anew.
        EXPECT_TRUE(names.contains(QStringLiteral("“Ayþe Yýlmaz”"))) << names.toStdString();
        EXPECT_FALSE(names.contains(QStringLiteral("Ayşe"))) << names.toStdString();
        const QString notice = chooser->findChild<QLabel *>(QStringLiteral("codePageNotice"))->text();
        EXPECT_TRUE(notice.contains(QStringLiteral("as you chose"))) << notice.toStdString();
    };
    QString line;
    ASSERT_NO_FATAL_FAILURE(importOnTheLongList(file, QStringLiteral("Profil"), line));
    EXPECT_EQ(line.toStdString(), "Added 3 people to research.");
    // Only the second key changes, because that link alone holds raw bytes above ASCII: ğ and ı
    // become ð and ý, while ç, ö and ü have the same byte in both code pages.
    EXPECT_EQ(joined(queuedPeople()), "linkedin.com/in/ayse-yilmaz | linkedin.com/in/çaðrý-öztürk | linkedin.com/in/deniz-kaya");
    ASSERT_TRUE(ResearchQueueStore::shared().clear());

    // The columns are asked for by their misread names, since the header is decoded again as well.
    // This works because the callback picks the code page before the rows are looked up.
    ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(file, {QStringLiteral("Profil"), QStringLiteral("Ad"), QStringLiteral("Baðlantý mesajý"), QStringLiteral("Soðuk mesaj")}, line));
    EXPECT_EQ(line.toStdString(), "Added 3 people to your shortlist with your messages.");
    EXPECT_EQ(joined(storedPeople()), "linkedin.com/in/ayse-yilmaz Ayþe Yýlmaz | linkedin.com/in/deniz-kaya Deniz Kaya | linkedin.com/in/çaðrý-öztürk Çaðrý Öztürk");
    // The messages follow the picked code page too, although "içelim" and "Çay" look the same in
    // both; the misread "Ayþe" and "Çaðrý" are what tell them apart.
    EXPECT_EQ(joined(storedMessages()), "linkedin.com/in/ayse-yilmaz Merhaba Ayþe / Kahve içelim mi? | linkedin.com/in/deniz-kaya Hi Deniz / Coffee? | "
                                        "linkedin.com/in/çaðrý-öztürk Selam Çaðrý / Çay?");
}

// People stored with the founder's own messages were never researched: a later research import
// of the same people leaves them alone and says where they are.
TEST_F(CsvImportFilesTest, PeopleStoredWithTheFoundersMessagesAreNotQueuedForResearchLater)
{
    // This first import puts Ada and Bo on the shortlist with messages, without passing through
    // the research queue.
    const QUrl file = writeCsv(QStringLiteral("messages.csv"),
                               "LinkedIn,Name,Connect,Cold\r\nhttps://www.linkedin.com/in/ada,Ada Quill,Hi Ada,Coffee?\r\n"
                               "https://www.linkedin.com/in/bo,Bo Lind,Hi Bo,Tea?\r\n");
    QString line;
    ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(file, {QStringLiteral("LinkedIn"), QStringLiteral("Name"), QStringLiteral("Connect"), QStringLiteral("Cold")}, line));
    // Fatal, because the rest of the test means nothing unless both are stored.
    ASSERT_EQ(line.toStdString(), "Added 2 people to your shortlist with your messages.");
    // Ada's link is written differently this time, without www and with a slash at the end, so she
    // is recognised by her key and not by the same text. Cy is the one new person.
    const QUrl links = writeCsv(QStringLiteral("links.csv"), "Link\nhttps://linkedin.com/in/ada/\nhttps://www.linkedin.com/in/bo\nhttps://www.linkedin.com/in/cy\n");
    ASSERT_NO_FATAL_FAILURE(importOnTheLongList(links, QStringLiteral("Link"), line));
    EXPECT_EQ(line.toStdString(), "Added 1 person to research; 2 were already on your shortlist.");
    // Compares the full links, which shows that the queue holds Cy's link as it stood in the file.
    EXPECT_EQ(queuedLinks(), QStringList{QStringLiteral("https://www.linkedin.com/in/cy")});
    // Without this Cy would count as already queued in the second import, and its line would
    // differ from the first.
    ASSERT_TRUE(ResearchQueueStore::shared().clear());
    ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(links, {QStringLiteral("Link")}, line));
    EXPECT_EQ(line.toStdString(), "Added 1 person to research; 2 were already on your shortlist.");
}

// One file at a time: while a file is read, neither screen opens the file dialog for another,
// and once the import's line says what it did, the next file may come.
TEST_F(CsvImportFilesTest, WhileAFileIsImportedNoOtherFileIsTaken)
{
    // A single person is enough: the checks depend on the state right after the last confirmation
    // and not on a long import.
    const QUrl file = writeCsv(QStringLiteral("messages.csv"), "LinkedIn,Name,Connect,Cold\r\nhttps://www.linkedin.com/in/ada,Ada Quill,Hi Ada,Coffee?\r\n");
    QString line;
    ASSERT_NO_FATAL_FAILURE(importOnTheLongList(file, QStringLiteral("LinkedIn"), line, [](QWidget &screen) {
        auto *select = screen.findChild<QAbstractButton *>(QStringLiteral("selectCsvFileButton"));
        // The click is sent as well as the state being checked, so both the look of the button and
        // its effect are covered.
        EXPECT_FALSE(select->isEnabled());
        QTest::mouseClick(select, Qt::LeftButton);
        EXPECT_FALSE(showsFileDialog(screen));
        auto *summary = screen.findChild<NoticeStrip *>(QStringLiteral("csvImportSummary"));
        // From here on the import is over, although the helper has not yet begun its own wait.
        ASSERT_TRUE(waitFor([&] { return summary->message().startsWith(QStringLiteral("Added")); })) << summary->message().toStdString();
        // The queue now holds someone, so the button for adding more takes the place of the first
        // one; it must be shown and usable again.
        auto *addMore = screen.findChild<QAbstractButton *>(QStringLiteral("addMoreInvestorsButton"));
        ASSERT_TRUE(waitFor([&] { return addMore->isVisibleTo(&screen) && addMore->isEnabled(); }));
        QTest::mouseClick(addMore, Qt::LeftButton);
        QFileDialog *dialog = FileDialogs::waitForActive();
        ASSERT_NE(dialog, nullptr);
        // Cancelled, so no second file is read and the line the helper returns is still that of
        // the first import.
        cancel(dialog);
    }));
    EXPECT_EQ(line.toStdString(), "Added 1 person to research.");
    // The shortlist's import below stores its person, and an entry for Ada in the queue could
    // change what its line reports.
    ASSERT_TRUE(ResearchQueueStore::shared().clear());

    const auto uploadOption = [](QWidget &screen) {
        // The cast holds because importOnTheShortlist, the only helper given callbacks that use
        // this, passes its own InvestorTableView.
        auto &shortlist = static_cast<InvestorTableView &>(screen);
        QTest::mouseClick(screen.findChild<QAbstractButton *>(QStringLiteral("addInvestorsButton")), Qt::LeftButton);
        return shortlist.addInvestorsTriagePopup() ? shortlist.addInvestorsTriagePopup()->findChild<QAbstractButton *>(QStringLiteral("uploadCsvOption"))
                                                   : nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(
        file, {QStringLiteral("LinkedIn"), QStringLiteral("Name"), QStringLiteral("Connect"), QStringLiteral("Cold")}, line, [&](QWidget &screen) {
            QAbstractButton *upload = uploadOption(screen);
            ASSERT_NE(upload, nullptr);
            // The option can still be reached during an import but is disabled, and its
            // description says why.
            EXPECT_FALSE(upload->isEnabled());
            EXPECT_EQ(upload->findChild<QLabel *>(QStringLiteral("uploadCsvOptionDescription"))->text().toStdString(),
                      "A file is being imported: wait until it says what it did");
            QTest::mouseClick(upload, Qt::LeftButton);
            EXPECT_FALSE(showsFileDialog(screen));
            // Watches the same button until it is enabled again without the popup being reopened,
            // so an open popup has to follow the state of the import.
            ASSERT_TRUE(waitFor([&] { return upload->isEnabled(); })) << "the upload comes back once the import has said what it did";
            EXPECT_TRUE(screen.findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"))->message().startsWith(QStringLiteral("Added")));
            QTest::mouseClick(upload, Qt::LeftButton);
            QFileDialog *dialog = FileDialogs::waitForActive();
            ASSERT_NE(dialog, nullptr);
            cancel(dialog);
        }));
    EXPECT_EQ(line.toStdString(), "Added 1 person to your shortlist with your messages.");
    // One row for Ada shows that neither the refused click nor the cancelled dialog imported her a
    // second time.
    EXPECT_EQ(joined(storedPeople()), "linkedin.com/in/ada Ada Quill");
}

// A file of the founder's own messages long enough for several requests: its rows all encode
// to the same length (the numbers padded), the cold message long, so a request holds hundreds.
struct LongMessagesFile
{
    // Numbered from 0 to 1799, which fits the four padded digits. The padding also makes the order
    // of the keys the order of the numbers, and the final comparison relies on that.
    static constexpr int people = 1800;
    // Plain ASCII, so its 3000 characters are 3000 bytes in the request as well and need no
    // escaping in JSON.
    static inline const QString coldMessage = QString(3000, QLatin1Char('m'));

    // Pads to four digits with zeros: person 7 becomes person-0007.
    static QString link(int person) { return QStringLiteral("https://www.linkedin.com/in/person-%1").arg(person, 4, 10, QLatin1Char('0')); }
    static QString name(int person) { return QStringLiteral("Person %1").arg(person, 4, 10, QLatin1Char('0')); }
    // Builds the row with the same function that belongs to the import without research, so its
    // length can stand for that of a real one. The cold message can be replaced, which marks a row
    // as coming from another source.
    static QJsonObject row(int person, const QString &cold = coldMessage)
    {
        return SkipResearchRows::profileInsert(founderId(), link(person), name(person), QStringLiteral("Hi"), cold);
    }
    // Writes the file that belongs to these rows. None of the cells contains a comma, quote or
    // line break, so no quoting is needed.
    static QByteArray bytes()
    {
        QByteArray csv = "LinkedIn,Name,Connect,Cold\r\n";
        for (int person = 0; person < people; ++person)
            csv += (link(person) + QLatin1Char(',') + name(person) + QStringLiteral(",Hi,") + coldMessage + QStringLiteral("\r\n")).toUtf8();
        return csv;
    }
    // How many of the rows one request body holds: "[", the rows with a comma between, "]".
    static qsizetype rowsPerRequest()
    {
        // Person 0 stands for all of them because the rows have equal length. Compact JSON carries
        // no spaces that would add to the size.
        const qsizetype row = QJsonDocument(LongMessagesFile::row(0)).toJson(QJsonDocument::Compact).size();
        // With n rows of r bytes a body takes 2 + n * r + (n - 1) = n * (r + 1) + 1 bytes, and
        // solving for n gives this line. For illustration, a limit of 100 and rows of 9 bytes give
        // 99 / 10 = 9 rows, which take 91 bytes; ten would need 101.
        return (BackendClient::defaultRequestBodyLimit - 1) / (row + 1);
    }
};

// The "Storing <done> of <total>…" lines of an import, by their numbers of people done; the
// numbers are grouped as the import's last line groups them ("1,800").
std::optional<qsizetype> storingDone(const QString &line)
{
    // Anchored at both ends, so the last line and the "Reading" line do not match. Static, so the
    // pattern is built once although it is tried on each reported line.
    static const QRegularExpression storing(QStringLiteral("^Storing ([\\d,]+) of ([\\d,]+) people with your messages…$"));
    const QRegularExpressionMatch match = storing.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // The separators have to go before the conversion, as "1,800" is not a number to toLongLong,
    // which would give 0.
    const qsizetype done = match.captured(1).remove(u',').toLongLong();
    const qsizetype total = match.captured(2).remove(u',').toLongLong();
    // Builds the line again from the two numbers and compares it, because the pattern by itself
    // would also accept commas in the wrong places.
    EXPECT_EQ(line.toStdString(), QStringLiteral("Storing %1 of %2 people with your messages…").arg(CountText::grouped(done), CountText::grouped(total)).toStdString());
    return done;
}

// The import with the founder's own messages stores its rows in requests as long as the server
// takes, counting them as it goes. A server gone mid-way ends it in a line that says how many
// were stored and how many were not, and the same file imported again stores exactly those; a
// person stored meanwhile from elsewhere is kept as stored and counted as on the shortlist.
TEST_F(CsvImportFilesTest, TheImportOfMessagesStoresInRequestsByBytesAndAFailureLosesNoOne)
{
    // The first import is cut off after one request and the second completes it. The numbers
    // expected are worked out from the request limit, so the test keeps its meaning if that limit
    // or the shape of a row changes.
    const QUrl file = writeCsv(QStringLiteral("long-messages.csv"), LongMessagesFile::bytes());
    const QStringList columns{QStringLiteral("LinkedIn"), QStringLiteral("Name"), QStringLiteral("Connect"), QStringLiteral("Cold")};
    const qsizetype perRequest = LongMessagesFile::rowsPerRequest();
    // Leaves more than 100 people beyond the first request. That also keeps the two people chosen
    // further down, perRequest + 7 and 1799, apart from each other and out of the first request.
    ASSERT_LT(perRequest + 100, LongMessagesFile::people) << "the file needs several requests";

    // Collects the numbers of one import and is emptied as each chooser opens.
    QList<qsizetype> progress;
    // Creating the object takes the backend down and restart() brings it back. The optional lets
    // that happen in the middle of an import.
    std::optional<StoppedBackend> stopped;
    // What to do at each progress line, assigned anew for each of the two imports. The callback
    // below refers to this variable and not to a copy, so it must be filled before an import
    // starts.
    std::function<void(qsizetype done)> onStoring;
    onChooser = [&](QWidget *chooser, bool) {
        // The helper makes the screen itself, so the chooser's opening is the first moment at
        // which the test can reach the object that reports the progress.
        auto *imports = chooser->window()->findChild<InvestorTableImports *>();
        ASSERT_NE(imports, nullptr);
        progress.clear();
        // Tied to the importing object as its context, so the connection ends when that import's
        // screen is destroyed and the second import does not count lines twice.
        QObject::connect(imports, &InvestorTableImports::importReported, imports, [&](const QString &line) {
            if (const std::optional<qsizetype> done = storingDone(line)) {
                // Added before the callback runs, so the callback sees a size of 1 at the first
                // progress line; the second import depends on this.
                progress.append(*done);
                onStoring(*done);
            }
        });
    };
    // The backend goes as the second request is about to leave.
    onStoring = [&](qsizetype done) {
        // A number above 0 means that one request has been answered. The check of stopped keeps a
        // later line from stopping the backend again.
        if (done > 0 && !stopped)
            stopped.emplace();
    };
    QString line;
    ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(file, columns, line));
    // One line before the first request and one before the second. The request that fails adds
    // none, because its rows were not stored.
    EXPECT_EQ(progress, (QList<qsizetype>{0, perRequest}));
    // The people added and those not stored must sum to the whole file; the people waiting for
    // requests that were never sent count as not stored too.
    EXPECT_EQ(line.toStdString(), QStringLiteral("Added %1 people to your shortlist with your messages. %2 people couldn’t be stored: import the "
                                                 "file again to add them.")
                                      .arg(CountText::grouped(perRequest), CountText::grouped(LongMessagesFile::people - perRequest))
                                      .toStdString());
    // The backend has to be back before the next line reads the rows.
    ASSERT_TRUE(stopped && stopped->restart());
    // Exactly one full request is stored, so none of the rows of the failed one slipped in.
    EXPECT_EQ(storedPeople().size(), perRequest);

    // Two people of the rest are stored from elsewhere once the shortlist has been read.
    const QList<int> storedElsewhere{static_cast<int>(perRequest) + 7, LongMessagesFile::people - 1};
    onStoring = [&](qsizetype done) {
        // Acts once, at the first line of this import, which says 0 and leaves the list at a size
        // of 1. By then the import has worked out whom to store, so it will send these two as well
        // and meet them as existing rows.
        if (done > 0 || progress.size() > 1)
            return;
        BackendQuery insert = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
        insert.insert(QJsonArray{LongMessagesFile::row(storedElsewhere[0], QStringLiteral("From elsewhere")),
                                 LongMessagesFile::row(storedElsewhere[1], QStringLiteral("From elsewhere"))})
            .returningNothing();
        // Waits for the insert inside the progress signal, so the two rows are in place before the
        // import goes on to send its own.
        const auto inserted = runTask(executeQuery(insert));
        ASSERT_TRUE(inserted && inserted->ok());
    };
    ASSERT_NO_FATAL_FAILURE(importOnTheShortlist(file, columns, line));
    // Of the 1800, those from the first import and the two from elsewhere are already there. If a
    // request held 600, for illustration, the line would say 1,198 added and 602 already on the
    // shortlist.
    EXPECT_EQ(line.toStdString(), QStringLiteral("Added %1 people to your shortlist with your messages; %2 were already on your shortlist.")
                                      .arg(CountText::grouped(LongMessagesFile::people - perRequest - 2), CountText::grouped(perRequest + 2))
                                      .toStdString());
    QStringList everyone;
    for (int person = 0; person < LongMessagesFile::people; ++person)
        everyone.append(LinkedInProfileLink::keyOf(LongMessagesFile::link(person)) + QLatin1Char(' ') + LongMessagesFile::name(person));
    // No sorting of the expected list is needed: the padded numbers give it the order
    // storedPeople() sorts into. A duplicate or a missing person changes the list.
    EXPECT_EQ(storedPeople(), everyone) << "each person once, no one lost";

    BackendQuery kept = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    // Filters by the message that only the two foreign rows were given. Had the import overwritten
    // them, they would now hold the long message and not be found.
    kept.select(QStringLiteral("profile_url")).eq(QStringLiteral("user_id"), founderId()).eq(QStringLiteral("linkedin_coldoutreach"), QStringLiteral("From elsewhere"));
    const auto keptRows = runTask(executeQuery(kept));
    ASSERT_TRUE(keptRows && keptRows->ok());
    EXPECT_EQ(keptRows->value().rows().size(), 2) << "the rows stored elsewhere are kept as they were";
}

} // namespace csv_import_files
