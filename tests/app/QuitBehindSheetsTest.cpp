// Quitting from behind the sheets of the release-shaped application (its window, menus and shell):
// every way to quit works with any sheet open and asks once, over the sheet, about the typing held;
// Cancel leaves the sheet and its typing as they were, Discard quits. The desktop's SIGTERM, which
// no question can hold up, keeps the typing for the account, and after a restart over the stored
// session it is back. A sheet's own close with typing asks whether to discard it.
#include "app/AppDelegate.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/lumenvale_DorizozoApp.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "features/settings/ProfileView.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "services/infra/PopupManager.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

class QuitBehindSheetsTest : public ::testing::Test
{
public:
    // A sheet as the founder opens it and types into it.
    struct Sheet
    {
        const char *label;
        // The account it needs: a founder who has not finished the onboarding, or one who has.
        bool onboarded;
        // Opens the sheet over the shown window; null when it did not open.
        std::function<QDialog *(QuitBehindSheetsTest &)> open;
        // The field the founder types into.
        std::function<QWidget *(QDialog *)> field;
        // What the quit question names the typing by.
        QString caption;
        // The typing is an edit of the profile document, which the question offers to save.
        bool savable = false;
    };

    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override
    {
        AuthService::shared().setShowOnboarding(false);
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionHelpers::signOut();
        DelayScale::setFactor(1.0);
    }

    // A new account of this kind, signed in.
    static void signUp(bool onboarded)
    {
        ASSERT_TRUE(SessionHelpers::signUpFresh());
        if (!onboarded)
            return;
        ASSERT_TRUE(SessionHelpers::writeOnboardedProfile());
        AuthService::shared().setShowOnboarding(false);
    }

    // The application starts over the stored session, as after a launch.
    void startApp()
    {
        m_app.emplace();
        m_app->start();
        m_replied.emplace(m_app->delegate(), &AppDelegate::terminationReplied);
        ASSERT_TRUE(waitFor([this] { return content() != nullptr; }));
        m_app->window()->activateWindow();
    }

    // The process ends: the application and everything it held in memory go.
    void endProcess()
    {
        m_replied.reset();
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete &UnsavedWork::shared();
        delete &ProfileDocument::shared();
    }

    ContentView *content() const { return qobject_cast<ContentView *>(m_app->window()->root()); }
    MainWindow *window() const { return m_app->window(); }
    bool quitted() const { return m_replied && !m_replied->isEmpty(); }

    QDialog *shownSheet(const QString &name) const
    {
        QDialog *sheet = nullptr;
        waitFor([&] {
            sheet = window()->findChild<QDialog *>(name);
            return sheet && sheet->isVisible();
        });
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }

    static QDialog *sheetAround(QWidget *content)
    {
        return content ? qobject_cast<QDialog *>(content->window()) : nullptr;
    }

    // The shown box of this name; one answered before may linger hidden until it is deleted.
    QMessageBox *shownBox(const char *name) const
    {
        QMessageBox *shown = nullptr;
        waitFor([&] {
            for (QMessageBox *box : window()->findChildren<QMessageBox *>(QString::fromLatin1(name)))
                if (box->isVisible())
                    shown = box;
            return shown != nullptr;
        });
        return shown;
    }

    static void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    static QString textOf(QWidget *field)
    {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            return line->text();
        if (auto *area = qobject_cast<QPlainTextEdit *>(field))
            return area->toPlainText();
        return {};
    }

    static void click(QWidget *where, const char *name)
    {
        auto *button = where ? where->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(waitFor([button] { return button->isVisible() && button->isEnabled(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QDialog *openOnboarding()
    {
        AuthService::shared().setShowOnboarding(true);
        QDialog *sheet = shownSheet(QStringLiteral("ContentView_Onboarding"));
        if (!sheet)
            return nullptr;
        // From the welcome page to the questions.
        click(sheet, "onboardingNextButton");
        return waitFor([sheet] { return sheet->findChild<QLineEdit *>(QStringLiteral("companyNameField"))->isVisible(); }) ? sheet : nullptr;
    }

    QDialog *openQuestionnaire()
    {
        auto *match = content()->findChild<QPushButton *>(QStringLiteral("matchButton"));
        if (!match || !waitFor([match] { return match->isVisible() && match->isEnabled(); }))
            return nullptr;
        QTest::mouseClick(match, Qt::LeftButton);
        ProfileQuestionsView *questions = nullptr;
        waitFor([&] { return (questions = window()->findChild<ProfileQuestionsView *>()) && questions->isVisible(); });
        QDialog *sheet = sheetAround(questions);
        if (!sheet)
            return nullptr;
        click(sheet, "startQuestionnaire");
        return waitFor([sheet] { return sheet->findChild<QPlainTextEdit *>(QStringLiteral("answerArea"))->isVisible(); }) ? sheet : nullptr;
    }

    QDialog *openFeedback()
    {
        click(content(), "feedbackCard");
        return shownSheet(QStringLiteral("feedbackSheet"));
    }

    QDialog *openSettingsProfilePage()
    {
        click(content(), "sidebarRow_Profile");
        QDialog *sheet = shownSheet(QStringLiteral("SidebarView_Profile"));
        auto *settings = sheet ? sheet->findChild<ProfileView *>() : nullptr;
        if (!settings)
            return nullptr;
        QAbstractButton *entry = nullptr;
        waitFor([&] { return (entry = settings->currentPage()->findChild<QAbstractButton *>(QStringLiteral("menuEntry_Profile"))) && entry->isVisible(); });
        if (!entry)
            return nullptr;
        entry->click();
        return waitFor([&] { return companyField(sheet) != nullptr; }) ? sheet : nullptr;
    }

    static QLineEdit *companyField(QDialog *sheet)
    {
        for (QLineEdit *input : sheet->findChildren<QLineEdit *>(QStringLiteral("fieldInput")))
            if (input->accessibleName() == u"Company Name" && input->isVisible())
                return input;
        return nullptr;
    }

    static QList<Sheet> sheets()
    {
        return {
            {"the onboarding", false, [](QuitBehindSheetsTest &test) { return test.openOnboarding(); },
             [](QDialog *sheet) -> QWidget * { return sheet->findChild<QLineEdit *>(QStringLiteral("companyNameField")); },
             QStringLiteral("your onboarding answers")},
            {"the questionnaire", true, [](QuitBehindSheetsTest &test) { return test.openQuestionnaire(); },
             [](QDialog *sheet) -> QWidget * { return sheet->findChild<QPlainTextEdit *>(QStringLiteral("answerArea")); },
             QStringLiteral("your answers to the profile questions")},
            {"the feedback form", true, [](QuitBehindSheetsTest &test) { return test.openFeedback(); },
             [](QDialog *sheet) -> QWidget * { return sheet->findChild<QPlainTextEdit *>(QStringLiteral("feedbackText")); },
             QStringLiteral("your feedback, not sent yet")},
            {"Settings", true, [](QuitBehindSheetsTest &test) { return test.openSettingsProfilePage(); },
             [](QDialog *sheet) -> QWidget * { return companyField(sheet); }, QStringLiteral("the changes to your profile or outreach campaign"), true},
        };
    }

    std::optional<lumenvale_DorizozoApp> m_app;
    std::optional<QSignalSpy> m_replied;
};

// A way the founder quits, done with a sheet over the window.
struct Quit
{
    const char *label;
    std::function<void(MainWindow *window, QDialog *sheet)> quit;
};

const QList<Quit> &waysToQuit()
{
    static const QList<Quit> ways{
        {"Ctrl+Q",
         [](MainWindow *, QDialog *sheet) {
             sheet->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
             QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : sheet;
             QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
         }},
        {"File, Quit",
         [](MainWindow *window, QDialog *sheet) {
             auto *file = window->findChild<QMenu *>(QStringLiteral("fileMenu"));
             ASSERT_NE(file, nullptr);
             QMenuBar *bar = window->menuBar();
             // The window system gives no click to a window that a modal window blocks, nor to a
             // menu bar under a sheet that covers the window.
             ASSERT_EQ(QGuiApplication::modalWindow(), nullptr) << "nothing blocks the window's menus";
             if (sheet->windowFlags().testFlag(Qt::FramelessWindowHint)) {
                 const QPoint fileTitle = bar->mapToGlobal(bar->actionGeometry(file->menuAction()).center());
                 ASSERT_FALSE(sheet->frameGeometry().contains(fileTitle)) << "the sheet leaves the File menu in sight";
             }
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
             ASSERT_TRUE(waitFor([file] { return file->isVisible(); })) << "the File menu opens";
             QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(window->quitAction()).center());
         }},
        {"the window's close button",
         [](MainWindow *window, QDialog *) {
             // The window manager's close is dropped for a window that a modal window blocks.
             ASSERT_EQ(QGuiApplication::modalWindow(), nullptr) << "nothing blocks the window's close";
             window->close();
         }},
    };
    return ways;
}

// Each way to quit with each sheet open and typing in it: the question comes over the sheet and
// names the typing; Cancel keeps the sheet and the typing, Discard quits.
TEST_F(QuitBehindSheetsTest, EveryWayToQuitAsksOverAnySheetAndCancelKeepsItsTyping)
{
    for (const Sheet &sheetCase : sheets()) {
        for (const Quit &way : waysToQuit()) {
            SCOPED_TRACE(std::string(sheetCase.label) + ", " + way.label);
            ASSERT_NO_FATAL_FAILURE(signUp(sheetCase.onboarded));
            ASSERT_NO_FATAL_FAILURE(startApp());
            QDialog *sheet = sheetCase.open(*this);
            ASSERT_NE(sheet, nullptr) << "the sheet opens";
            QWidget *field = sheetCase.field(sheet);
            ASSERT_NE(field, nullptr);
            const QString typed = QStringLiteral("Orbit Farms");
            if (qobject_cast<QLineEdit *>(field))
                qobject_cast<QLineEdit *>(field)->selectAll();
            typeInto(field, typed);
            ASSERT_EQ(textOf(field), typed);
            ASSERT_TRUE(waitFor([] { return !PopupManager::shared().isClosingAllPopups(); }));

            const auto ask = [&]() -> QMessageBox * {
                way.quit(window(), sheet);
                QMessageBox *prompt = shownBox("unsavedEditsPrompt");
                if (!prompt)
                    return nullptr;
                EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Quit"));
                EXPECT_EQ(prompt->parentWidget() ? prompt->parentWidget()->window() : nullptr, sheet) << "asked over the sheet";
                EXPECT_TRUE(prompt->text().contains(sheetCase.caption)) << prompt->text().toStdString();
                EXPECT_EQ(prompt->findChild<QPushButton *>(QStringLiteral("unsavedSaveButton")) != nullptr, sheetCase.savable);
                return prompt;
            };
            QPointer<QMessageBox> prompt = ask();
            if (prompt.isNull()) {
                // Each way and sheet is tried whatever another did.
                ADD_FAILURE() << "the quit asks";
                endProcess();
                continue;
            }
            QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("unsavedCancelButton")), Qt::LeftButton);
            // Gone once the answer has been taken.
            ASSERT_TRUE(waitFor([&] { return prompt.isNull(); }));
            EXPECT_FALSE(quitted()) << "Cancel keeps the application running";
            EXPECT_TRUE(sheet->isVisible()) << "and the sheet open";
            EXPECT_EQ(textOf(field), typed) << "with its typing";

            prompt = ask();
            ASSERT_FALSE(prompt.isNull()) << "asked again";
            QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("unsavedDiscardButton")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([this] { return quitted(); })) << "Discard quits";
            EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty());
            endProcess();
        }
    }
}

// The desktop's log-out ends the application with SIGTERM and waits for no answer: the typing in
// the onboarding and the campaign's unsaved title are kept for the account, and after a restart
// over the stored session they are back where they were typed.
TEST_F(QuitBehindSheetsTest, ASigtermKeepsTheTypingAndARestartBringsItBack)
{
    struct Place
    {
        const char *label;
        bool onboarded;
        // Types the text where the founder would; false when the place did not show.
        std::function<bool(QuitBehindSheetsTest &, const QString &)> type;
        // The text the place shows after the restart.
        std::function<QString(QuitBehindSheetsTest &)> shown;
    };
    const auto campaignTitle = [](QuitBehindSheetsTest &test) -> QLineEdit * {
        test.click(test.content(), "sidebarRow_Outreach Campaign");
        OutreachCampaignView *campaign = nullptr;
        waitFor([&] {
            campaign = qobject_cast<OutreachCampaignView *>(test.content()->detailWidget());
            return campaign && !campaign->findChildren<QLineEdit *>(QStringLiteral("stepTitle")).isEmpty();
        });
        return campaign ? campaign->findChildren<QLineEdit *>(QStringLiteral("stepTitle")).value(0) : nullptr;
    };
    const QList<Place> places{
        {"the onboarding", false,
         [](QuitBehindSheetsTest &test, const QString &text) {
             QDialog *sheet = test.openOnboarding();
             if (!sheet)
                 return false;
             typeInto(sheet->findChild<QLineEdit *>(QStringLiteral("companyNameField")), text);
             return true;
         },
         [](QuitBehindSheetsTest &test) {
             QDialog *sheet = test.openOnboarding();
             return sheet ? sheet->findChild<QLineEdit *>(QStringLiteral("companyNameField"))->text() : QStringLiteral("(no onboarding)");
         }},
        {"the campaign", true,
         [campaignTitle](QuitBehindSheetsTest &test, const QString &text) {
             QLineEdit *title = campaignTitle(test);
             if (!title)
                 return false;
             title->selectAll();
             typeInto(title, text);
             return true;
         },
         [campaignTitle](QuitBehindSheetsTest &test) {
             QLineEdit *title = campaignTitle(test);
             return title ? title->text() : QStringLiteral("(no campaign)");
         }},
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.label);
        ASSERT_NO_FATAL_FAILURE(signUp(place.onboarded));
        const QString user = AuthService::shared().currentUser()->id;
        Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(user), place.onboarded);
        ASSERT_NO_FATAL_FAILURE(startApp());
        const QString typed = QStringLiteral("Orbit Farms");
        ASSERT_TRUE(place.type(*this, typed)) << "the place shows";

        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        ASSERT_TRUE(waitFor([this] { return quitted(); })) << "the shutdown runs";
        endProcess();

        ASSERT_TRUE(runVoidTask(AuthService::shared().checkSession()));
        ASSERT_TRUE(AuthService::shared().isAuthenticated()) << "the stored session signs the founder in";
        ASSERT_NO_FATAL_FAILURE(startApp());
        EXPECT_EQ(place.shown(*this), typed);
        Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(user), false);
        AuthService::shared().setShowOnboarding(false);
        SessionServices::currentUnsavedWork().discardAll();
        SessionServices::currentProfileDocument().discardEdits();
        endProcess();
    }
}

// A sheet's own close (its × or Escape) with typing asks: Keep Editing, the default, keeps the
// sheet and the typing; Discard drops the typing and closes it, and it opens again empty. Without
// typing it closes at once.
TEST_F(QuitBehindSheetsTest, ClosingASheetWithTypingAsksAndKeepEditingKeepsIt)
{
    struct Close
    {
        const char *label;
        std::function<void(QDialog *sheet)> close;
    };
    struct Form
    {
        const char *label;
        std::function<QDialog *(QuitBehindSheetsTest &)> open;
        const char *field;
        const char *closeButton;
    };
    const QList<Form> forms{
        {"the questionnaire", [](QuitBehindSheetsTest &test) { return test.openQuestionnaire(); }, "answerArea", "closeQuestionnaire"},
        {"the feedback form", [](QuitBehindSheetsTest &test) { return test.openFeedback(); }, "feedbackText", "feedbackCloseButton"},
    };
    for (const Form &form : forms) {
        const QList<Close> closes{
            {"its close button", [&form](QDialog *sheet) { click(sheet, form.closeButton); }},
            {"Escape", [&form](QDialog *sheet) { QTest::keyClick(sheet->findChild<QWidget *>(QString::fromLatin1(form.field)), Qt::Key_Escape); }},
        };
        for (const Close &close : closes) {
            SCOPED_TRACE(std::string(form.label) + ", " + close.label);
            ASSERT_NO_FATAL_FAILURE(signUp(true));
            ASSERT_NO_FATAL_FAILURE(startApp());
            QPointer<QDialog> sheet = form.open(*this);
            ASSERT_FALSE(sheet.isNull());
            close.close(sheet);
            ASSERT_TRUE(waitFor([&] { return sheet.isNull(); })) << "without typing it closes at once";
            EXPECT_EQ(window()->findChild<QMessageBox *>(QStringLiteral("discardTypingQuestion")), nullptr);

            sheet = form.open(*this);
            ASSERT_FALSE(sheet.isNull());
            auto *field = sheet->findChild<QPlainTextEdit *>(QString::fromLatin1(form.field));
            const QString typed = QStringLiteral("Typed, not saved");
            typeInto(field, typed);
            close.close(sheet);
            QPointer<QMessageBox> question = shownBox("discardTypingQuestion");
            ASSERT_FALSE(question.isNull()) << "the close asks";
            EXPECT_EQ(question->parentWidget()->window(), sheet.data()) << "over the sheet";
            EXPECT_EQ(question->defaultButton(), question->findChild<QPushButton *>(QStringLiteral("keepEditingButton"))) << "keeping is the default";
            QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("keepEditingButton")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return question.isNull(); })) << "gone once the answer has been taken";
            ASSERT_FALSE(sheet.isNull());
            EXPECT_TRUE(sheet->isVisible()) << "Keep Editing keeps the sheet";
            EXPECT_EQ(field->toPlainText(), typed) << "and the typing";

            close.close(sheet);
            question = shownBox("discardTypingQuestion");
            ASSERT_FALSE(question.isNull()) << "asked again";
            QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discardTypingButton")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return sheet.isNull(); })) << "Discard closes the sheet";
            EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty());
            sheet = form.open(*this);
            ASSERT_FALSE(sheet.isNull());
            EXPECT_EQ(sheet->findChild<QPlainTextEdit *>(QString::fromLatin1(form.field))->toPlainText(), QString()) << "the typing is gone";
            endProcess();
        }
    }
}

} // namespace
