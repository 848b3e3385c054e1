// Typing held by the session's home of unsaved work and not by its screen, in each place outside
// the inbox: typed in the real field, the screen left and shown again, the typing is back; with
// the screen gone, the sign-out asks and names it, Cancel keeps it, Discard drops it and empties a
// field still showing; the password entries are a secret no file of the data folder ever holds.
#include "SettingsTestSupport.h"

#include "features/dashboard/InvestorReviewCard.h"
#include "features/dashboard/InvestorReviewCardViewModel.h"
#include "features/detail/InvestorDetailView.h"
#include "features/overlay/ChatOverlayWindow.h"
#include "features/overlay/CommandBarAnswerPanel.h"
#include "features/overlay/FrostedCommandBar.h"
#include "features/overlay/FrostedCommandBarViewModel.h"
#include "features/settings/PasswordChangeView.h"
#include "features/shortlist/InvestorTableView.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "services/auth/AuthService.h"
#include "services/session/UnsavedWork.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// One place of typing: how its screen is opened as the founder opens it (giving the field the
// typing goes into), and how it is left.
struct TypingPlace
{
    // Goes into the failure trace, so a failed check tells which place it belongs to.
    const char *label;
    // The exact words the sign-out question uses for this place, without the bullet. The question
    // is compared as a whole, so a second unsaved place listed beside it fails the check too.
    QString caption;
    // Called three times in a run: for the first typing, after leaving, and after Cancel. It
    // therefore has to cope with a screen that comes up with typing already in it, and it must
    // return the field of the screen now showing, because the earlier one may have been destroyed.
    std::function<QWidget *()> open;
    std::function<void()> leave;
};

class TypingOutlivesItsScreenTest : public SettingsShellFixture
{
protected:
    // The places use two kinds of field, a single-line edit and a plain-text editor. A null
    // pointer or another kind of widget gives an empty string, so a comparison with the typed text
    // fails instead of crashing.
    static QString textOf(QWidget *field)
    {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            return line->text();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
            return plain->toPlainText();
        return {};
    }
    // Selecting the present text first makes the typing replace it. The message editors open with
    // a stored message such as "Stored request", and without the selection the result would be a
    // mixture of both that never equals the expected text.
    static void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
            plain->selectAll();
        else if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        QTest::keyClicks(field, text);
    }
    // A button that is missing or hidden is left alone. That lets the same opening steps serve a
    // message shown for reading and one whose editor is already open.
    static void clickIfShown(QWidget *where, const QString &name)
    {
        auto *button = where->findChild<QAbstractButton *>(name);
        if (button && button->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // An investor of the signed-in founder over a row of theirs, its messages stored.
    static Investor storedInvestor()
    {
        const QString name = QStringLiteral("Mira Stone");
        // The profile address carries a random part because a row is stored for each place while
        // the name stays Mira Stone; the captions quote that name, so it must not vary. The two
        // messages are repeated in the values below, so the investor handed to the screens agrees
        // with its row.
        const QJsonObject row{{QStringLiteral("user_id"), AuthService::shared().currentUser().value().id},
                              {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + UuidText::random().toString(QUuid::Id128)},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("linkedin_connection_request"), QStringLiteral("Stored request")},
                              {QStringLiteral("linkedin_coldoutreach"), QStringLiteral("Stored cold message")}};
        // Asks for the new row's id, which ties the investor object to what is stored.
        const auto inserted = runTask(AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).insert(row).returning(QStringLiteral("id")).execute());
        // An EXPECT and not an ASSERT, since a function that returns a value cannot use ASSERT.
        // After a failed insert the same conditions are tested again below, and the id stays empty
        // instead of being read from an answer that is not there.
        EXPECT_TRUE(inserted && inserted->ok() && !inserted->value().rows().isEmpty());
        Investor::Values values;
        values.supabaseId = inserted && inserted->ok() && !inserted->value().rows().isEmpty()
                                ? inserted->value().rows().first().toObject().value(QStringLiteral("id")).toString()
                                : QString();
        values.name = name;
        values.status = QStringLiteral("not contacted");
        values.linkedinConnectionMessage = QStringLiteral("Stored request");
        values.linkedinColdMessage = QStringLiteral("Stored cold message");
        return Investor(values);
    }

    // Signs out with the question answered by this button; the question's text, empty when none came.
    QString signOutAnswering(const char *button)
    {
        QTest::mouseClick(shell->findChild<QToolButton *>(QStringLiteral("signOutButton")), Qt::LeftButton);
        // Follows the question without owning it and turns null once the box is deleted, which is
        // what the last wait looks for.
        QPointer<QMessageBox> prompt;
        // The lookup is repeated on each turn of the wait, as the box may not exist yet when the
        // click returns. An empty result means that no question became visible in time, and the
        // caller's comparison with the expected text then fails.
        if (!waitFor([&] { return (prompt = shell->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt"))) && prompt->isVisible(); }))
            return {};
        const QString asked = prompt->text();
        QTest::mouseClick(prompt->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        // Waits for the box to be destroyed and not merely hidden. The next call searches by the
        // same object name and could otherwise find this old box.
        EXPECT_TRUE(waitFor([&] { return prompt.isNull(); }));
        return asked;
    }

    // Every file under the data folder that holds these bytes.
    static QStringList filesHolding(const QByteArray &bytes)
    {
        QStringList holding;
        // Hidden files and subfolders are searched too, so a copy under a dot name or deeper in
        // the folder is found. A file that cannot be opened is passed over without a word.
        QDirIterator files(AppSettings::shared().dataDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                holding.append(file.fileName());
        }
        return holding;
    }

    // Builds the table with lambdas that hold the fixture and read its members when they run, not
    // when the list is made. That matters for m_investor, which the test replaces for each place
    // after this list already exists.
    QList<TypingPlace> places()
    {
        return {
            {"the detail sheet's message editor", QStringLiteral("your LinkedIn Connection Request message to Mira Stone in the investor details"),
             [this]() -> QWidget * {
                 m_sheet = InvestorDetailView::present(shell.get(), m_investor, {});
                 QWidget *row = m_sheet->findChild<QWidget *>(QStringLiteral("messageRow"));
                 clickIfShown(row, QStringLiteral("messageEditButton"));
                 return row->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"));
             },
             [this] {
                 QTest::mouseClick(m_sheet->findChild<QPushButton *>(QStringLiteral("investorDetailCloseButton")), Qt::LeftButton);
                 // The sheet goes as the application's event loop would delete it.
                 EXPECT_TRUE(waitFor([&] {
                     // Deferred deletions are normally left for the event loop that was running
                     // when they were asked for. The test body is not inside such a loop, so they
                     // are sent by hand on each turn until the pointer to the sheet turns null.
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                     return m_sheet.isNull();
                 })) << "the sheet closes";
             }},
            {"the review card's message", QStringLiteral("your Cold Outreach message to Mira Stone on the review card"),
             [this]() -> QWidget * {
                 m_card = std::make_unique<InvestorReviewCard>(new InvestorReviewCardViewModel(m_investor, WorkflowContext::fromAuthService()),
                                                               [] {}, [] {});
                 m_card->show();
                 auto *box = m_card->findChild<QStackedWidget *>();
                 auto *editor = m_card->findChild<QPlainTextEdit *>(QStringLiteral("reviewMessageEditor"));
                 // When the card already shows the editor, as it may once typing was brought back,
                 // there is nothing to click; otherwise the edit button brings the editor forward.
                 if (box->currentWidget() != editor)
                     QTest::mouseClick(m_card->findChild<QPushButton *>(QStringLiteral("reviewEditMessage")), Qt::LeftButton);
                 return editor;
             },
             [this] { m_card.reset(); }},
            {"the manual LinkedIn entry", QStringLiteral("your LinkedIn links in “Add LinkedIn Links”, not added to the queue yet"),
             [this]() -> QWidget * {
                 // This open is the shell fixture's method that goes to a page by its title, not
                 // the member of TypingPlace. Leaving works the same way, by going to another
                 // page.
                 open(QStringLiteral("My Investor Shortlist"));
                 auto *table = shown<InvestorTableView>();
                 QTest::mouseClick(table->findChild<QAbstractButton *>(QStringLiteral("addInvestorsButton")), Qt::LeftButton);
                 QTest::mouseClick(table->addInvestorsTriagePopup()->findChild<QAbstractButton *>(QStringLiteral("addLinkedInLinksOption")), Qt::LeftButton);
                 // The popup has to be presented before its field is looked up, because the next
                 // line goes through the popup's pointer.
                 EXPECT_TRUE(waitFor([&] { return table->manualLinkedInEntryPopup() && table->manualLinkedInEntryPopup()->isPresented(); }));
                 return table->manualLinkedInEntryPopup()->findChild<QLineEdit *>(QStringLiteral("linkedInUrlField"));
             },
             [this] { open(QStringLiteral("Investor Database")); }},
            {"the password change", QStringLiteral("your password change in Settings, not made yet"),
             [this]() -> QWidget * {
                 m_password = std::make_unique<PasswordChangeView>();
                 m_password->show();
                 return m_password->findChild<QLineEdit *>(QStringLiteral("newPasswordField"));
             },
             [this] { m_password.reset(); }},
            {"the assistant's command bar", QStringLiteral("your question in the assistant's command bar"),
             [this]() -> QWidget * {
                 // Built at the first opening and reused afterwards, since leaving this place only
                 // hides the overlay. Here the field can survive being left, unlike the card and
                 // the password view, which are destroyed and built anew.
                 if (!m_bar) {
                     // The callbacks do nothing and the screenshot yields no picture, so opening
                     // the bar to type a question touches neither real panels nor the screen.
                     FrostedCommandBarViewModel::Environment quiet;
                     quiet.showPanel = [](bool) {};
                     quiet.showLiveInsights = [](bool) {};
                     quiet.captureScreenshot = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
                     m_bar = new FrostedCommandBar(new FrostedCommandBarViewModel(quiet));
                     m_panel = std::make_unique<ChatOverlayWindow>(m_bar);
                 }
                 m_panel->show(true);
                 m_bar->viewModel()->showAskInput();
                 return m_bar->answerPanel()->questionField();
             },
             [this] { m_bar->hideOverlay(); }},
        };
    }

    void TearDown() override
    {
        // The widgets made by this class go first, while what the base fixture set up still
        // stands; its own TearDown runs last.
        m_card.reset();
        m_password.reset();
        m_panel.reset();
        SettingsShellFixture::TearDown();
    }

    // Holds empty values until the test stores a row and puts the matching investor here. The
    // sheet and the card both read it as they open.
    Investor m_investor{Investor::Values{}};
    // Turns null by itself when the sheet is deleted; leaving the detail sheet waits for exactly
    // that.
    QPointer<InvestorDetailView> m_sheet;
    std::unique_ptr<InvestorReviewCard> m_card;
    std::unique_ptr<PasswordChangeView> m_password;
    FrostedCommandBar *m_bar = nullptr;
    std::unique_ptr<ChatOverlayWindow> m_panel;
};

TEST_F(TypingOutlivesItsScreenTest, TypingLeftOnItsScreenComesBackAndTheSignOutNamesItKeepsItOrDropsIt)
{
    // Read while someone is signed in. Discard ends the session, and the next place needs the
    // address to sign in again.
    const QString email = AuthService::shared().currentUser()->email;
    // A failed step ends its place alone: each place is checked.
    const auto check = [&](const TypingPlace &place) {
        // Signing in depends on how the previous place ended: a complete run ends signed out by
        // Discard, while one that failed earlier may still be signed in.
        if (!AuthService::shared().isAuthenticated()) {
            ASSERT_TRUE(SessionHelpers::signIn(email));
        }
        showShell();
        // Set before the first open(), because the sheet and the card take their investor and
        // message from it.
        m_investor = storedInvestor();
        const QString typed = QStringLiteral("linkedin.com/in/typed-not-saved");

        // A guarded pointer, since leaving may destroy the field. It also allows the later check
        // that the screen survived the sign-out.
        QPointer<QWidget> field = place.open();
        ASSERT_NE(field, nullptr);
        typeInto(field, typed);
        // The typing must reach the holder of unsaved work before or during this step. For the
        // card and the password view nothing else remains of the screen afterwards.
        ASSERT_NO_FATAL_FAILURE(place.leave());
        field = place.open();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(textOf(field), typed) << "the typing is back when the screen shows again";

        // Left once more before signing out, so the question has to be raised from the held typing
        // and not from an open field.
        ASSERT_NO_FATAL_FAILURE(place.leave());
        EXPECT_EQ(signOutAnswering("unsavedCancelButton"), QStringLiteral("Not saved yet:\n• ") + place.caption);
        EXPECT_TRUE(AuthService::shared().isAuthenticated());
        // Shown again after Cancel and deliberately left open: Discard has to deal with a screen
        // that still shows the text.
        field = place.open();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(textOf(field), typed) << "Cancel keeps the typing";

        EXPECT_EQ(signOutAnswering("unsavedDiscardButton"), QStringLiteral("Not saved yet:\n• ") + place.caption);
        ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }));
        // Checked before anyone signs in again, so typing that was merely put away for the
        // account's next session would not be noticed here; what is checked is that nothing is
        // held now.
        EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty());
        ASSERT_NE(field, nullptr) << "the screen still shows";
        // Either outcome is accepted, a field that has been hidden or one that shows nothing. What
        // must not remain is visible text.
        EXPECT_TRUE(!field->isVisible() || textOf(field).isEmpty()) << "Discard empties the field still showing";
    };
    for (const TypingPlace &place : places()) {
        SCOPED_TRACE(place.label);
        check(place);
        // Runs even when the place failed, because an ASSERT inside the lambda returns from the
        // lambda alone. The next place then begins with a shell of its own.
        closeShell();
    }
}

// The password entries are held for the session alone: a session ending unasked does not write
// them to this machine.
TEST_F(TypingOutlivesItsScreenTest, PasswordEntriesAreNeverWrittenToTheDataFolder)
{
    showShell();
    // The random part makes the text unique to this run, so finding its bytes in a file can only
    // mean that an entry was written there.
    const QString typed = QStringLiteral("NeverOnDisk-%1").arg(UuidText::random().toString(QUuid::Id128));
    m_password = std::make_unique<PasswordChangeView>();
    m_password->show();
    for (const char *name : {"currentPasswordField", "newPasswordField", "confirmPasswordField"})
        typeInto(m_password->findChild<QLineEdit *>(QString::fromLatin1(name)), typed);
    // Destroying the view first shows that the entries are held by the session's unsaved work. The
    // next check also expects the three fields to appear as a single caption.
    m_password.reset();
    ASSERT_EQ(SessionServices::currentUnsavedWork().captions(), QStringList{QStringLiteral("your password change in Settings, not made yet")});

    closeShell();
    // Taken before the sign-out, after which there is no current user to ask.
    const QString email = AuthService::shared().currentUser()->email;
    // The session ends without the question: what else is held is kept for the account, the
    // password entries are dropped.
    SessionHelpers::signOut();
    EXPECT_EQ(filesHolding(typed.toUtf8()), QStringList()) << "kept for the account's next sign-in";
    // The same account signs in again, which is when kept typing would be brought back; an empty
    // holder shows that the entries were not carried over by another route.
    ASSERT_TRUE(SessionHelpers::signIn(email));
    EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty()) << "the entries went with their session";
}

// Typing kept for the account that cannot be read is said on the main window at the next sign-in,
// with where its file was put; OK puts the notice away.
TEST_F(TypingOutlivesItsScreenTest, KeptTypingThatCannotBeReadIsSaidOnTheMainWindow)
{
    const QString email = AuthService::shared().currentUser()->email;
    const QString folder = AppSettings::shared().dataDirectory() + QStringLiteral("/kept-typing");
    // The account's id in lower case names the file. It is worked out before the sign-out below,
    // while the user is still known.
    const QString kept = folder + QLatin1Char('/') + userId().toLower() + QStringLiteral(".json");
    // The sign-out comes before the damaged file is written, so whatever signing out does with
    // kept typing cannot replace it.
    SessionHelpers::signOut();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile damaged(kept);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // JSON cut off inside a string, as a half-finished write would leave it. The start looks
    // right, so the failure comes from reading it to the end.
    damaged.write("{\"format\":1,\"places\":[{\"key\":\"inbox/rep");
    damaged.close();
    ASSERT_TRUE(SessionHelpers::signIn(email));

    showShell();
    auto *notice = shell->findChild<NoticeStrip *>(QStringLiteral("keptTypingUnreadableNotice"));
    ASSERT_NE(notice, nullptr);
    // Being found is not enough, as the strip exists in the window whether or not it has something
    // to say; it must become visible.
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->message().contains(QStringLiteral("could not be read, so it was not brought back")));
    EXPECT_TRUE(notice->message().contains(QDir::toNativeSeparators(folder)));
    // The original name with ".unreadable" added. The notice names the folder, so the person can
    // find the file there.
    EXPECT_TRUE(QFile::exists(kept + QStringLiteral(".unreadable"))) << "moved aside, never deleted";
    QTest::mouseClick(notice->findChild<QAbstractButton *>(QStringLiteral("keptTypingUnreadableOk")), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
}

} // namespace
