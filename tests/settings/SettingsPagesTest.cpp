// The section pages' limit guards on a table of texts, the auto-navigation of a window built
// on a section, and the knowledge base written through the page's editor.
#include "SettingsTestSupport.h"

#include "features/profile/editors/QABlockBuilderView.h"
#include "features/settings/KnowledgeBasePlaceholderView.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsLimitGuard.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"
#include "support/TypeText.h"
#include "ui/CompatiblePopover.h"
#include "ui/ProfileSection.h"
#include "support/TestProfileTables.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// These tests check how the settings pages treat what is put into their fields, comparing the
// widget, the view model's store and, after a close, the profile row. Most of them open the window
// through the fixture, choose a page with setSelectedSection and then take the fields from
// currentPage. The others build just the part they need: a store with one limit guard, a
// ProfileView on its own, or a ProfileSection with its help symbol. Where a close is refused, the
// alert has to be answered and gone before the next attempt, since alerts are looked up by name.
class SettingsPagesTest : public SettingsWindowFixture
{
protected:
    // Replaces the field's text in one edit, as a paste does.
    static void paste(QLineEdit *input, const QString &text)
    {
        // With everything selected, the insert replaces the old text in a single step, so a guard
        // sees "-3" whole and never the "-" that typing would pass through.
        input->selectAll();
        if (text.isEmpty())
            input->del();
        else
            input->insert(text);
    }
};

TEST_F(SettingsPagesTest, LimitGuardsReplaceOnlyWholeNumbersOfZeroOrLess)
{
    struct Limit
    {
        SettingsSection page;
        const char *caption;
        // A pointer to the profile's member, so the same table row can read the value back from
        // the store.
        ProfileViewModel::TextField field;
        QString replacement;
    };
    // The batch size and the daily profile limit can be edited on both pages, and each page must
    // guard them with the same replacement. The connection limit is tried on the Automation Safety
    // page alone.
    const QList<Limit> limits = {
        {SettingsSection::automationSafety, "Profiles per Batch", &EditableProfile::batchSize, QStringLiteral("50")},
        {SettingsSection::automationSafety, "Daily Profile Limit", &EditableProfile::dailyLimit, QStringLiteral("100")},
        {SettingsSection::automationSafety, "Daily Connection Request Limit", &EditableProfile::dailyConnectionLimit, QStringLiteral("15")},
        {SettingsSection::profile, "Profiles per Batch", &EditableProfile::batchSize, QStringLiteral("50")},
        {SettingsSection::profile, "Daily Profile Limit", &EditableProfile::dailyLimit, QStringLiteral("100")},
    };
    // Too long for a 64-bit integer, which holds 19 digits at most, so a plain conversion fails.
    // The text must stay as it is and not be taken for zero.
    const QString twentyFiveDigits = QStringLiteral("1234567890123456789012345");
    // The text pasted, and whether the guard replaces it.
    const QList<std::pair<QString, bool>> texts = {
        {QStringLiteral("0"), true},    {QStringLiteral("-3"), true},  {QStringLiteral("+0"), true},  {QStringLiteral("007"), false},
        {QStringLiteral("abc"), false}, {QStringLiteral(" 5"), false}, {twentyFiveDigits, false},     {QString(), false},
        {QStringLiteral("-"), false},   {QStringLiteral("12"), false},
    };
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    for (const Limit &limit : limits) {
        view->viewModel()->setSelectedSection(limit.page);
        QLineEdit *input = fieldNamed(view->currentPage(), QString::fromUtf8(limit.caption));
        ASSERT_NE(input, nullptr) << limit.caption;
        for (const auto &[text, replaced] : texts) {
            SCOPED_TRACE((QString::fromUtf8(limit.caption) + QStringLiteral(" <- '") + text + QLatin1Char('\'')).toStdString());
            // Each case starts from "9", which the guard leaves alone, so the next paste is a real
            // change whatever the previous case left behind.
            paste(input, QStringLiteral("9"));
            paste(input, text);
            const QString expected = replaced ? limit.replacement : text;
            // The guard works on the store, so both sides are checked: the replacement must be in
            // the store and must also have come back to the field.
            EXPECT_EQ(store(view)->text(limit.field), expected);
            EXPECT_EQ(input->text(), expected);
        }
        // Back to the menu, so that choosing the same section for the next limit is a change
        // again.
        view->viewModel()->setSelectedSection(std::nullopt);
    }
}

// "Funding Amount" reads amounts by the questionnaire's rule: a form it reads shows in its stored
// form once the founder leaves the field, and is what the close stores; one it cannot says why
// under the field, and the close refuses to store it in words, keeping the window and the text.
// The limits say so too for what is no whole number.
TEST_F(SettingsPagesTest, NumberFieldsReadWhatFoundersTypeOrSayWhyUnderTheField)
{
    struct Case
    {
        const char *caption;
        QString typed;
        QString stored; // empty: refused
    };
    // Accepted amounts are stored with dots between the thousands: "$2.5M" is 2.5 times 1,000,000
    // and becomes "2.500.000", and "1,500k" is 1500 times 1000 and becomes "1.500.000". "2.500k"
    // could mean 2.5 or 2500 thousand and is refused. The limits are stored as bare digits, so
    // "1,000" becomes "1000", and "2.5" is refused as no whole number.
    const QList<Case> cases{
        {"Funding Amount", QStringLiteral("$2.5M"), QStringLiteral("2.500.000")},
        {"Funding Amount", QStringLiteral("2,500,000"), QStringLiteral("2.500.000")},
        {"Funding Amount", QStringLiteral("2.5 million"), QStringLiteral("2.500.000")},
        {"Funding Amount", QStringLiteral("€500k"), QStringLiteral("500.000")},
        {"Funding Amount", QStringLiteral("1,500k"), QStringLiteral("1.500.000")},
        {"Funding Amount", QStringLiteral("1,000 thousand"), QStringLiteral("1.000.000")},
        {"Funding Amount", QStringLiteral("$2,500M"), QStringLiteral("2.500.000.000")},
        {"Funding Amount", QStringLiteral("2.500k"), QString()},
        {"Funding Amount", QStringLiteral("25 00"), QString()},
        {"Funding Amount", QStringLiteral("1,500.000"), QString()},
        {"Funding Amount", QStringLiteral("1.500,000"), QString()},
        {"Funding Amount", QStringLiteral("about 2 million"), QString()},
        {"Profiles per Batch", QStringLiteral("1,000"), QStringLiteral("1000")},
        {"Profiles per Batch", QStringLiteral("2.5"), QString()},
        {"Profiles per Batch", QStringLiteral("25 00"), QString()},
    };
    // A close that stored a refused number ends the window: the case fails, and nothing reads
    // the deleted view.
    QPointer<ProfileView> view = openWindow();
    ASSERT_NE(view, nullptr);
    // Active, as under the founder's hands: leaving a field by Tab moves the focus.
    m_sheet->dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_sheet->dialog()));
    view->viewModel()->setSelectedSection(SettingsSection::profile);
    for (const Case &test : cases) {
        SCOPED_TRACE((QString::fromUtf8(test.caption) + QStringLiteral(" <- ") + test.typed).toStdString());
        QLineEdit *input = fieldNamed(view->currentPage(), QString::fromUtf8(test.caption));
        ASSERT_NE(input, nullptr);
        auto *refusal = input->parentWidget()->findChild<QLabel *>(QStringLiteral("fieldRefusal"));
        ASSERT_NE(refusal, nullptr);
        // Real focus is needed, because the accepted text is rewritten when the field is left.
        input->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(input->hasFocus());
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        typeText(input, test.typed);
        // Checked before Tab: the reason must already show while the founder is still in the
        // field.
        EXPECT_EQ(refusal->isVisible(), test.stored.isEmpty()) << refusal->text().toStdString();
        QTest::keyClick(input, Qt::Key_Tab);
        // Leaving the field rewrites an accepted text to its stored form and keeps a refused one
        // letter for letter.
        EXPECT_EQ(input->text(), test.stored.isEmpty() ? test.typed : test.stored);
        // An accepted number needs no close of its own; only a refused one goes on to try the
        // close and meet the alert.
        if (!test.stored.isEmpty())
            continue;
        view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
        QMessageBox *alert = nullptr;
        // Ends on either outcome, the window gone or the alert up. The view is tested first, so
        // findChild is never called on a deleted window.
        ASSERT_TRUE(waitFor([&] { return !view || (alert = view->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) != nullptr; }));
        ASSERT_FALSE(view.isNull()) << "the close stored a number it refuses";
        // Only the beginning is compared: the alert must name the field by its caption, and the
        // reason after the colon is left open.
        EXPECT_TRUE(alert->text().startsWith(QStringLiteral("Your changes were not saved. %1: ").arg(QString::fromUtf8(test.caption)))) << alert->text().toStdString();
        EXPECT_TRUE(m_sheet->isPresented());
        // Turns null once the box is destroyed. Without waiting for that, the next case could find
        // this old alert by its name and check the wrong text.
        QPointer<QMessageBox> answered(alert);
        alert->findChild<QPushButton *>(QStringLiteral("errorOkButton"))->click();
        ASSERT_TRUE(waitFor([&] { return answered.isNull(); })) << "the answered question goes";
        EXPECT_EQ(input->text(), test.typed) << "the text is kept";
        // The offscreen platform hands activation back to no window when a question closes.
        m_sheet->dialog()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_sheet->dialog()));
        // Put right, as the founder would, before the next case.
        input->setFocus(Qt::MouseFocusReason);
        // "7" is valid for both captions, so no refused number is left to show up in the next
        // case's alert. The last case of each caption is a refused one, so both fields end on "7",
        // which the checks after the final close expect.
        input->selectAll();
        QTest::keyClicks(input, QStringLiteral("7"));
        QTest::keyClick(input, Qt::Key_Tab);
    }
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(profileRow().value(QStringLiteral("funding_amount")).toString(), QStringLiteral("7"));
    EXPECT_EQ(profileRow().value(QStringLiteral("batch_size")).toString(), QStringLiteral("7"));
}

// A number stored in an older form ("2,500,000") is rewritten only when the founder changes it:
// tabbing through its field leaves the text, the profile unchanged and nothing to save.
TEST_F(SettingsPagesTest, TabbingThroughANumberStoredInAnOlderFormChangesNothing)
{
    struct Case
    {
        const char *caption;
        const char *column;
        QString stored;
    };
    const QList<Case> cases{
        {"Funding Amount", "funding_amount", QStringLiteral("2,500,000")},
        {"Profiles per Batch", "batch_size", QStringLiteral("1,000")},
    };
    // Both older forms are written to the row before the window opens, so the window loads them as
    // stored values and not as edits.
    QJsonObject older;
    for (const Case &test : cases)
        older.insert(QString::fromLatin1(test.column), test.stored);
    ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).update(older).eq(QStringLiteral("user_id"), userId()).execute())
                    .value());
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    m_sheet->dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_sheet->dialog()));
    view->viewModel()->setSelectedSection(SettingsSection::profile);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.caption);
        QLineEdit *input = fieldNamed(view->currentPage(), QString::fromUtf8(test.caption));
        ASSERT_NE(input, nullptr);
        // The older form must show unchanged on loading, or the comparison after Tab would prove
        // nothing.
        ASSERT_EQ(input->text(), test.stored);
        input->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(input->hasFocus());
        QTest::keyClick(input, Qt::Key_Tab);
        // Shows that the field was really left, which is the moment a typed number would be
        // rewritten.
        EXPECT_FALSE(input->hasFocus());
        EXPECT_EQ(input->text(), test.stored);
        EXPECT_FALSE(store(view)->hasUnsavedChanges());
    }
    // Typed again, the same amount takes the stored form.
    QLineEdit *amount = fieldNamed(view->currentPage(), QStringLiteral("Funding Amount"));
    amount->setFocus(Qt::MouseFocusReason);
    amount->selectAll();
    // The same amount as the stored "2,500,000", but typed, so on leaving it becomes "2.500.000".
    // The text now differs from the stored one and counts as an unsaved change.
    typeText(amount, QStringLiteral("$2.5M"));
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_EQ(amount->text(), QStringLiteral("2.500.000"));
    EXPECT_TRUE(store(view)->hasUnsavedChanges());
}

// A field the onboarding requires, emptied in Settings, says so under the field, and closing
// refuses to store it in words, keeping the window; put right, the close stores nothing else.
TEST_F(SettingsPagesTest, AnEmptiedRequiredFieldIsRefusedInWordsAtTheField)
{
    // The description is given a text first, because the loop needs every column it empties to
    // hold something it can type back.
    ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"))
                            .update(QJsonObject{{QStringLiteral("company_description"), QStringLiteral("Greenhouses that water themselves")}})
                            .eq(QStringLiteral("user_id"), userId())
                            .execute())
                    .value());
    struct Case
    {
        const char *caption;
        const char *column;
    };
    const QList<Case> cases{{"First Name", "first_name"}, {"Company Name", "company_name"}, {"Company Description", "company_description"}};
    QPointer<ProfileView> view = openWindow();
    ASSERT_NE(view, nullptr);
    view->viewModel()->setSelectedSection(SettingsSection::profile);
    QWidget *page = view->currentPage();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.caption);
        const QString caption = QString::fromUtf8(test.caption);
        // Kept for two uses: to show that the refused close left the row alone, and to put the
        // field right again.
        const QString stored = profileRow().value(QString::fromLatin1(test.column)).toString();
        ASSERT_FALSE(stored.isEmpty());
        QWidget *input = fieldNamed(page, caption);
        // The description is a multi-line editor, which fieldNamed does not return here, so it is
        // looked up among the page's text editors by its accessible name.
        if (!input) {
            for (QTextEdit *editor : page->findChildren<QTextEdit *>(QStringLiteral("fieldEditor")))
                if (editor->accessibleName() == caption)
                    input = editor;
        }
        ASSERT_NE(input, nullptr);
        auto *refusal = input->parentWidget()->findChild<QLabel *>(QStringLiteral("fieldRefusal"));
        ASSERT_NE(refusal, nullptr);
        EXPECT_FALSE(refusal->isVisible());
        input->setFocus(Qt::MouseFocusReason);
        // Select-all by keyboard works in a line edit and in a text edit alike, so input can stay
        // a plain QWidget.
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Backspace);
        EXPECT_TRUE(refusal->isVisible());
        EXPECT_EQ(refusal->text(), caption + QStringLiteral(" is required."));

        view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
        QMessageBox *alert = nullptr;
        ASSERT_TRUE(waitFor([&] { return !view || (alert = view->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) != nullptr; }));
        ASSERT_FALSE(view.isNull()) << "the close stored an emptied required field";
        EXPECT_EQ(alert->text(), QStringLiteral("Your changes were not saved. %1 is required.").arg(caption));
        EXPECT_TRUE(m_sheet->isPresented());
        QPointer<QMessageBox> answered(alert);
        alert->findChild<QPushButton *>(QStringLiteral("errorOkButton"))->click();
        // The old alert must be gone before the next case looks for one under the same name.
        ASSERT_TRUE(waitFor([&] { return answered.isNull(); })) << "the answered question goes";
        EXPECT_EQ(profileRow().value(QString::fromLatin1(test.column)).toString(), stored) << "nothing was stored";
        input->setFocus(Qt::MouseFocusReason);
        // The field is empty here, so typing the stored text restores it exactly. The refusal must
        // go as soon as there is text, and the next case's alert then names only its own field.
        QTest::keyClicks(input, stored);
        EXPECT_FALSE(refusal->isVisible());
    }
    // All three fields hold their stored texts again, so nothing is left to refuse and this close
    // goes through.
    view->findChild<QToolButton *>(QStringLiteral("settingsCloseButton"))->click();
    ASSERT_TRUE(waitUntilClosed());
}

TEST_F(SettingsPagesTest, AGuardLeavesTheStartingValueAndReplacesAStoredZeroThatArrivesLater)
{
    ProfileViewModel store;
    load(store);
    // A copy to change and hand back through setProfile, which puts values into the store the way
    // a load would, without a field being edited.
    EditableProfile profile = *store.profile();
    profile.batchSize = QStringLiteral("0");
    store.setProfile(profile);
    // Declared after the store and so destroyed before it; the guard is handed this owner so that
    // it does not outlive the store it watches.
    QObject owner;
    new SettingsLimitGuard(&store, &EditableProfile::batchSize, QStringLiteral("50"), &owner);
    // Building the guard on a "0" that is already there changes nothing; it answers only to values
    // that come afterwards.
    EXPECT_EQ(store.text(&EditableProfile::batchSize), QStringLiteral("0"));
    // Differs from the "0" already in the store, so there is a change for the guard to answer, and
    // "-1" becomes "50".
    profile.batchSize = QStringLiteral("-1");
    store.setProfile(profile);
    EXPECT_EQ(store.text(&EditableProfile::batchSize), QStringLiteral("50"));
    EXPECT_FALSE(store.hasUnsavedChanges()) << "a replacement alone is no edit";
}

TEST_F(SettingsPagesTest, AWindowBuiltOnASectionOpensItAndTheBackButtonLeadsToTheMenu)
{
    // Created before the view, so it is already listening when the view writes its navigation
    // line.
    ConsoleCapture console;
    ProfileView view(SettingsSection::automationSafety);
    view.resize(1000, 800);
    view.show();
    EXPECT_EQ(view.viewModel()->selectedSection(), SettingsSection::automationSafety);
    EXPECT_TRUE(console.text().contains(QStringLiteral("🎯 ProfileView: Auto-navigating to Automation Safety section")));
    // The profile loads in the background. Waiting for it makes the last check speak about a
    // loaded profile that opening and leaving a section has not changed.
    ASSERT_TRUE(waitFor([&] { return view.viewModel()->store()->profile().has_value(); }));
    view.currentPage()->findChild<QAbstractButton *>(QStringLiteral("settingsBackButton"))->click();
    EXPECT_EQ(view.viewModel()->selectedSection(), std::nullopt);
    EXPECT_FALSE(view.viewModel()->store()->hasUnsavedChanges());
}

TEST_F(SettingsPagesTest, KnowledgeBaseEditsReachTheStoreAndSurviveLeavingThePage)
{
    ProfileView *view = openWindow();
    ASSERT_NE(view, nullptr);
    view->viewModel()->setSelectedSection(SettingsSection::knowledgeBase);
    // Gives null when the current page is of another class, so the assertion below also proves
    // that the section opened the right page.
    auto *page = qobject_cast<KnowledgeBasePlaceholderView *>(view->currentPage());
    ASSERT_NE(page, nullptr);
    page->editor()->addBlock();
    // The new block must be in the store at once, before the page is left or the window closed.
    ASSERT_EQ(store(view)->knowledgeBaseQABlocks().size(), 1);
    EXPECT_TRUE(store(view)->hasUnsavedChanges());
    view->viewModel()->setSelectedSection(std::nullopt);
    view->viewModel()->setSelectedSection(SettingsSection::knowledgeBase);
    // Fetched again, because the page from before the trip to the menu may no longer exist. The
    // block it shows has not been saved, so it has to come from the store.
    page = qobject_cast<KnowledgeBasePlaceholderView *>(view->currentPage());
    EXPECT_EQ(page->editor()->blocks().size(), 1);
}

TEST_F(SettingsPagesTest, HelpOpensAfterRestingOnTheSymbolOrAtOnceOnAClick)
{
    // A section built without a help text must not have the symbol at all.
    ProfileSection plain(QStringLiteral("Funding"), new QLabel);
    EXPECT_EQ(plain.findChild<QToolButton *>(QStringLiteral("sectionHelp")), nullptr);

    ProfileSection section(QStringLiteral("Limits"), new QLabel, QStringLiteral("Configure how many profiles to process"));
    section.show();
    auto *help = section.findChild<QToolButton *>(QStringLiteral("sectionHelp"));
    auto *popover = section.findChild<CompatiblePopover *>();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(popover, nullptr);
    // The events are sent straight to the button, so the test does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(help, &enter);
    // Leaving must stop the timer that entering started, or the help would open after the pointer
    // had gone.
    QCoreApplication::sendEvent(help, &leave);
    EXPECT_FALSE(section.hoverTimer()->isActive()) << "a pass over the symbol opens nothing";
    QCoreApplication::sendEvent(help, &enter);
    // This time no leave follows, so the resting time runs out and the popover opens by itself.
    ASSERT_TRUE(waitFor([&] { return popover->isShown(); }));
    // Closed by hand, so the next opening can only come from the click.
    popover->setShown(false);
    QCoreApplication::sendEvent(help, &enter);
    // Clicked while the timer from the enter is still running. The popover must be open right
    // away, with no waiting, and the timer must be stopped so that it does not fire later on help
    // that is already open.
    help->click();
    EXPECT_TRUE(popover->isShown());
    EXPECT_FALSE(section.hoverTimer()->isActive());
}

} // namespace
