/*
 * Checks what happens to a pitch deck from the moment a path is picked or dropped until its upload
 * ends. The tests write real files into temporary folders, hand their paths to OnboardingViewModel
 * through its file chooser or dropPitchDeck, and read the resulting upload state. Where the
 * founder's words matter, a PitchDeckUploaderView is shown on the same model and its labels are
 * read after real drag and drop events. The upload tests need a signed-in user and sign out again
 * through a scope guard. The last test checks how a picked name becomes a storage name.
 */
#include "features/onboarding/OnboardingViewModel.h"
#include "features/onboarding/PitchDeckUploaderView.h"
#include "services/auth/AuthService.h"
#include "services/infra/PitchDeckFile.h"
#include "support/RefusedWrites.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/StoppedBackend.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// One kind of item a founder may pick, with the outcome expected of both the chooser and the drop.
struct DeckFileCase
{
    // Goes into SCOPED_TRACE, so a failure inside the shared loop names its case.
    const char *label;
    // Makes the item in the folder and answers its path.
    std::function<QString(const QDir &)> make;
    // Decides both the answer expected from dropPitchDeck and whether the state must be Selected
    // or Failure.
    bool accepted;
    // Expected state value of a refused item. Accepted cases leave it empty, because there the
    // value is compared with the path instead.
    const char *message;
};

// Creates or overwrites name in folder and answers its full path. The file closes when the local
// QFile goes out of scope, so the bytes are on disk before a caller uses the path.
QString writeDeckFile(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that answers a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// The uploader as the onboarding shows it, after the founder chose deck in the file chooser.
std::unique_ptr<PitchDeckUploaderView> uploaderWithChosenDeck(OnboardingViewModel &model, const QString &deck)
{
    // The chooser is a callback that answers a path at once, so no dialog opens. It must be set
    // before selectPitchDeck asks it.
    model.setFileChooser([deck] { return std::optional<QString>(deck); });
    model.selectPitchDeck();
    // The view works on a plain pointer to the model, so callers declare the model before the view
    // they receive and it is destroyed after it.
    auto uploader = std::make_unique<PitchDeckUploaderView>(&model);
    // The size matters to the drop events below: they aim at (240, 75), the middle of 480 by 150.
    uploader->resize(480, 150);
    uploader->show();
    return uploader;
}

// A minimal PDF: the "%PDF-" header, then a comment line of bytes above 127, which PDF files carry
// to mark themselves as binary.
const QByteArray smallPdf = QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj <<>> endobj\n%%EOF\n");

QList<DeckFileCase> deckFileCases()
{
    // Each maker gets a folder of its own. The folder and the FIFO are also named .pdf, so their
    // extension cannot be the reason they are refused. Nobody writes to the FIFO, so a plain open
    // for reading would wait on it; its kind has to be settled first.
    return {
        {"a PDF named in capitals", [](const QDir &dir) { return writeDeckFile(dir, "Deck.PDF", smallPdf); }, true, ""},
        {"text named x.pdf", [](const QDir &dir) { return writeDeckFile(dir, "x.pdf", "just some notes"); }, false, "The file is not a PDF document"},
        {"an empty file", [](const QDir &dir) { return writeDeckFile(dir, "empty.pdf", {}); }, false, "The file is not a PDF document"},
        {"a PDF without the extension", [](const QDir &dir) { return writeDeckFile(dir, "deck.txt", smallPdf); }, false, "Only PDF files are supported"},
        {"a folder", [](const QDir &dir) { dir.mkdir("folder.pdf"); return dir.filePath("folder.pdf"); }, false,
         "Please choose a PDF file, not a folder or another kind of item"},
        {"a FIFO", [](const QDir &dir) { ::mkfifo(QFile::encodeName(dir.filePath("pipe.pdf")).constData(), 0600); return dir.filePath("pipe.pdf"); }, false,
         "Please choose a PDF file, not a folder or another kind of item"},
        {"a link to a PDF", [](const QDir &dir) {
             // QFile::link takes the target first and the link's name second. The path answered is
             // the link's, and the state must keep that path rather than the target's.
             QFile::link(writeDeckFile(dir, "target.pdf", smallPdf), dir.filePath("link.pdf"));
             return dir.filePath("link.pdf");
         }, true, ""},
        {"a dangling link", [](const QDir &dir) { QFile::link(dir.filePath("gone.pdf"), dir.filePath("dangling.pdf")); return dir.filePath("dangling.pdf"); }, false,
         "Selected file does not exist"},
        {"51 MB", [](const QDir &dir) {
             // Starts as a true PDF and is then stretched, so that its size is the one thing left
             // to refuse.
             QFile file(dir.filePath("huge.pdf"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(smallPdf);
             // 51 * 1024 * 1024 is 53,477,376 bytes, above the 52,428,800 of 50 MB. Resizing
             // extends the file without the test having to write that much data.
             file.resize(51LL * 1024 * 1024);
             return file.fileName();
         }, false, "The pitch deck is larger than 50 MB"},
        {"a missing file", [](const QDir &dir) { return dir.filePath("missing.pdf"); }, false, "Selected file does not exist"},
    };
}

// Sends each item down both ways in and expects the same state from them, so the two cannot drift
// apart in what they accept or say.
TEST(PitchDeckFileTest, ChooserAndDropAcceptOnlyReadablePdfsUpToFiftyMegabytes)
{
    for (const DeckFileCase &testCase : deckFileCases()) {
        SCOPED_TRACE(testCase.label);
        QTemporaryDir folder;
        const QString path = testCase.make(QDir(folder.path()));

        // Two fresh models per case: a deck chosen earlier would change what a refused drop leaves
        // behind.
        OnboardingViewModel chosen;
        chosen.setFileChooser([path] { return std::optional<QString>(path); });
        chosen.selectPitchDeck();
        OnboardingViewModel dropped;
        // The web address comes first on purpose: the drop has to pass over it and take the local
        // file after it.
        const bool taken = dropped.dropPitchDeck({QUrl(QStringLiteral("https://example.com/deck.pdf")), QUrl::fromLocalFile(path)});

        EXPECT_EQ(taken, testCase.accepted);
        // Loops over pointers, so the two models are looked at in place and not copied.
        for (const OnboardingViewModel *model : {&chosen, &dropped}) {
            const PitchDeckUploadState &state = model->pitchDeckUploadState();
            if (testCase.accepted) {
                EXPECT_EQ(state.kind, PitchDeckUploadState::Kind::Selected);
                // The value has two meanings: the deck's path when Selected, the reason when
                // Failure.
                EXPECT_EQ(state.value, path);
            } else {
                EXPECT_EQ(state.kind, PitchDeckUploadState::Kind::Failure);
                EXPECT_EQ(state.value, QString::fromUtf8(testCase.message));
            }
        }
    }
}

// An empty answer from the chooser means cancelled, and must neither clear the earlier deck nor
// count as a failure.
TEST(PitchDeckFileTest, CancellingTheChooserKeepsTheEarlierChoice)
{
    QTemporaryDir folder;
    const QString path = writeDeckFile(QDir(folder.path()), "deck.pdf", smallPdf);
    OnboardingViewModel model;
    model.setFileChooser([path] { return std::optional<QString>(path); });
    model.selectPitchDeck();
    model.setFileChooser([] { return std::optional<QString>(); });
    model.selectPitchDeck();
    EXPECT_EQ(model.pitchDeckUploadState().kind, PitchDeckUploadState::Kind::Selected);
    EXPECT_EQ(model.pitchDeckUploadState().value, path);
}

// A refused file dropped on the uploader says why and leaves the deck chosen before in place.
TEST(PitchDeckFileTest, ARefusedDropKeepsTheChosenDeckAndSaysWhy)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString deck = writeDeckFile(dir, "deck.pdf", smallPdf);
    OnboardingViewModel model;
    const std::unique_ptr<PitchDeckUploaderView> shown = uploaderWithChosenDeck(model, deck);
    PitchDeckUploaderView &uploader = *shown;
    // Plays a whole drop: the enter event comes first, as it does from a real pointer, then the
    // drop at the same place. sendEvent delivers directly, so the mime data may live on the stack
    // and the labels can be read on return.
    const auto drop = [&](const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(240, 75), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&uploader, &enter);
        QDropEvent dropped(QPointF(240, 75), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&uploader, &dropped);
    };
    auto *title = uploader.findChild<QLabel *>(QStringLiteral("uploaderText"));
    auto *subtext = uploader.findChild<QLabel *>(QStringLiteral("uploaderSubtext"));

    // The lambdas in this table are called while it is built, so every item is on disk before the
    // first drop.
    const struct
    {
        const char *label;
        QString path;
        const char *reason;
    } refused[] = {
        {"notes", writeDeckFile(dir, "notes.txt", "text"), "Only PDF files are supported"},
        {"a folder", [&] { dir.mkdir("slides.pdf"); return dir.filePath("slides.pdf"); }(), "Please choose a PDF file, not a folder or another kind of item"},
        {"51 MB", [&] {
             const QString path = writeDeckFile(dir, "huge.pdf", smallPdf);
             QFile(path).resize(51LL * 1024 * 1024);
             return path;
         }(), "The pitch deck is larger than 50 MB"},
    };
    // The model and view are shared by the rounds, so each refusal is tried against the deck that
    // survived the one before.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.label);
        drop(c.path);
        EXPECT_EQ(model.pitchDeckUploadState().kind, PitchDeckUploadState::Kind::Selected);
        EXPECT_EQ(model.pitchDeckUploadState().value, deck);
        // The title keeps naming the chosen deck, while the line below it speaks of the refused
        // file.
        EXPECT_EQ(title->text(), QStringLiteral("deck.pdf"));
        EXPECT_TRUE(subtext->text().contains(QString::fromUtf8(c.reason))) << subtext->text().toStdString();
        EXPECT_TRUE(subtext->text().contains(QStringLiteral("kept"))) << subtext->text().toStdString();
    }

    // A good file dropped next is taken, and the refusal is gone.
    const QString better = writeDeckFile(dir, "better.pdf", smallPdf);
    // Compared as a whole below, the line "Ready to upload" leaves no room for a remainder of the
    // last refusal.
    drop(better);
    EXPECT_EQ(model.pitchDeckUploadState().value, better);
    EXPECT_EQ(subtext->text(), QStringLiteral("Ready to upload"));
}

// After a refused drop, the uploader's line is about the upload that follows, whichever way it ends.
TEST(PitchDeckFileTest, ARefusedDropsLineGivesWayToTheNextUploadsEnd)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    // Signs out however the test ends, also when an ASSERT returns early.
    const auto signOut = qScopeGuard([] { SessionHelpers::signOut(); });
    const struct
    {
        const char *label;
        // When false, the deck is deleted after it was chosen, so the upload itself has to find it
        // missing.
        bool deckStaysOnDisk;
        const char *line;
    } cases[] = {
        {"a stored deck", true, "Upload successful!"},
        {"a deck gone from the disk", false, "Selected file does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        const QString deck = writeDeckFile(dir, "deck.pdf", smallPdf);
        OnboardingViewModel model;
        const std::unique_ptr<PitchDeckUploaderView> shown = uploaderWithChosenDeck(model, deck);
        PitchDeckUploaderView &uploader = *shown;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(writeDeckFile(dir, "notes.txt", "text"))});
        QDragEnterEvent enter(QPoint(240, 75), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&uploader, &enter);
        QDropEvent dropped(QPointF(240, 75), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&uploader, &dropped);
        auto *subtext = uploader.findChild<QLabel *>(QStringLiteral("uploaderSubtext"));
        // Makes sure the refusal really was on show; otherwise its absence after the upload would
        // prove nothing.
        ASSERT_TRUE(subtext->text().contains(QStringLiteral("notes.txt was not taken"))) << subtext->text().toStdString();

        if (!c.deckStaysOnDisk)
            QFile::remove(deck);
        // The task must run to its end in both cases: a missing deck is reported through the
        // uploader's line, not by an unfinished task.
        ASSERT_TRUE(runVoidTask(model.uploadPitchDeck(deck, AuthService::shared().currentUser()->id)));
        EXPECT_TRUE(subtext->text().contains(QLatin1String(c.line))) << subtext->text().toStdString();
        EXPECT_FALSE(subtext->text().contains(QStringLiteral("not taken"))) << subtext->text().toStdString();
    }
}

// A refused upload says on the uploader why, in the founder's words: the server's own words
// are for the log.
TEST(PitchDeckFileTest, ARefusedUploadSaysWhyOnTheUploader)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    const auto signOut = qScopeGuard([] { SessionHelpers::signOut(); });
    const struct
    {
        const char *label;
        // Starts the refusal and answers what keeps it going. A shared_ptr<void> can hold either
        // helper and still runs the right destructor when it is released.
        std::function<std::shared_ptr<void>()> refuse;
        const char *line;
    } cases[] = {
        {"the server is gone", [] { return std::make_shared<StoppedBackend>(); },
         "Network error. Please check your connection and try again."},
        {"the server's database refuses the file",
         [] {
             auto refused = std::make_shared<RefusedWrites>(QStringLiteral("storage_objects"), QStringLiteral("INSERT"));
             // Without a refusal in force the upload could succeed, and the case would fail for a
             // misleading reason.
             EXPECT_TRUE(refused->active());
             return refused;
         },
         "Upload failed: Dorizozo's server ran into a problem. Wait a moment, then upload it again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir folder;
        const QString deck = writeDeckFile(QDir(folder.path()), "deck.pdf", smallPdf);
        OnboardingViewModel model;
        const std::unique_ptr<PitchDeckUploaderView> shown = uploaderWithChosenDeck(model, deck);
        PitchDeckUploaderView &uploader = *shown;
        // Read before the backend is made to refuse, so that only the upload meets the refusal.
        const QString userId = AuthService::shared().currentUser()->id;
        {
            // Lives for this block only, so the refusal is over before the next case and before
            // the sign-out.
            const std::shared_ptr<void> refused = c.refuse();
            ASSERT_TRUE(runVoidTask(model.uploadPitchDeck(deck, userId)));
        }
        EXPECT_EQ(model.pitchDeckUploadState().kind, PitchDeckUploadState::Kind::Failure);
        EXPECT_EQ(uploader.findChild<QLabel *>(QStringLiteral("uploaderSubtext"))->text().toStdString(), c.line);
    }
}

// Two drops that are turned down without touching the state: one with no local file leaves it
// Idle, one during an upload leaves it Uploading.
TEST(PitchDeckFileTest, DropsAreRefusedWhileUploadingOrWithoutALocalFile)
{
    QTemporaryDir folder;
    const QString path = writeDeckFile(QDir(folder.path()), "deck.pdf", smallPdf);
    OnboardingViewModel model;
    EXPECT_FALSE(model.dropPitchDeck({QUrl(QStringLiteral("https://example.com/deck.pdf"))}));
    EXPECT_EQ(model.pitchDeckUploadState().kind, PitchDeckUploadState::Kind::Idle);
    // Sets the state by hand; no upload runs, so it cannot change by itself before the drop is
    // checked.
    model.setPitchDeckUploadState(PitchDeckUploadState::uploading());
    EXPECT_FALSE(model.dropPitchDeck({QUrl::fromLocalFile(path)}));
    EXPECT_EQ(model.pitchDeckUploadState().kind, PitchDeckUploadState::Kind::Uploading);
}

TEST(PitchDeckFileTest, StorageNamesKeepOnlySafeCharactersAndEndInLowerCasePdf)
{
    // In "50% growth #1?.pdf" the percent sign and the space become "__", the space and the hash
    // "__" and the question mark "_", giving "50__growth__1_.pdf". Leading dots go, and a name
    // with nothing left becomes pitch_deck. Three hundred letters are cut to 96, which with ".pdf"
    // makes 100.
    const struct
    {
        QString picked;
        QString stored;
    } cases[] = {
        {QStringLiteral("Deck.PDF"), QStringLiteral("Deck.pdf")},
        {QStringLiteral("50% growth #1?.pdf"), QStringLiteral("50__growth__1_.pdf")},
        {QStringLiteral("Präsentation 日本.pdf"), QStringLiteral("Pr_sentation___.pdf")},
        {QStringLiteral("../..hidden.pdf"), QStringLiteral("_..hidden.pdf")},
        {QStringLiteral(".env.pdf"), QStringLiteral("env.pdf")},
        {QStringLiteral("....pdf"), QStringLiteral("pitch_deck.pdf")},
        {QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"), QString(96, QLatin1Char('a')) + QStringLiteral(".pdf")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.picked.toStdString());
        const QString stored = PitchDeckFile::sanitizedFileName(testCase.picked);
        EXPECT_EQ(stored, testCase.stored);
        EXPECT_LE(stored.size(), PitchDeckFile::maximumNameLength);
        // The user's id is the folder of the stored file and is put in lower case: "AB-CD" gives
        // "ab-cd/".
        EXPECT_TRUE(PitchDeckFile::storagePath(QStringLiteral("AB-CD"), testCase.picked).startsWith(QStringLiteral("ab-cd/")));
    }
}

} // namespace
