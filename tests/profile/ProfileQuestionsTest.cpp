// The questionnaire against the embedded backend that the shared account session starts and
// the fake AI service: the row its completion writes, what it keeps, and how it fails.
#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "features/profile/questionnaire/QuestionnaireInputs.h"
#include "features/profile/store/ProfileViewModel.h"
#include "fakes/FakeAiService.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/TypeText.h"
#include "support/SessionHelpers.h"
#include "ui/SheetPresenter.h"
#include "support/TestProfileTables.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A valid list with one block, used as the AI answer. One test compares the stored column with
// this text character by character, so a change of spacing, key order or letter case here can
// matter; the others decode it first.
const QString generatedConnectionTemplate =
    QStringLiteral(R"([{"type":"Connection Request","instructions":"i","example":"Hi","id":"2B08D714-2AC5-4D02-83C7-1B29F8DB4AD0"}])");

// Gives each test its own new account, so no row or completion flag is left over from another
// test.
class ProfileQuestionsTest : public ::testing::Test
{
protected:
    // A failed sign-up is fatal here, which makes GoogleTest skip the test body. The helpers below
    // read the current user without checking for one.
    void SetUp() override { ASSERT_TRUE(SessionHelpers::signUpFresh()); }
    void TearDown() override { SessionHelpers::signOut(); }

    static QString userId() { return AuthService::shared().currentUser()->id; }

    // Reads the row from the backend and not from the session's copy, so it shows what was really
    // written. A failed request and a missing row both give an empty object.
    static QJsonObject storedRow()
    {
        const auto response = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), userId()).execute());
        return response && *response && !(*response)->rows().isEmpty() ? (*response)->rows().first().toObject() : QJsonObject();
    }

    // The founder's row with stored business details, as a founder who answered once before has it.
    static bool storeRowWithBusinessDetails()
    {
        // The company name also serves as a signal: the questionnaire loads the row by itself, and
        // the tests wait for \"Nimbus Labs\" to know that the load has ended.
        const QJsonObject row{{QStringLiteral("user_id"), userId()},
                              {QStringLiteral("business_details"), QStringLiteral("Stored")},
                              {QStringLiteral("company_name"), QStringLiteral("Nimbus Labs")}};
        const auto inserted = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).insert(row).execute());
        return inserted && *inserted;
    }

    // Answers all six questions through the model and stops on the last one. Five answers are each
    // followed by nextStep, which leads from step 0 to step 5; the sixth is only set, leaving the
    // model ready to complete.
    static void answerAll(ProfileQuestionsViewModel &model)
    {
        model.setCurrentStep(0);
        // The order has to follow the questions, since each answer goes to whatever field the
        // current step asks for. The fifth, at step 4, is the amount, already in its stored form.
        for (const QString &answer : {QStringLiteral("We insure bikes"), QStringLiteral("An app"), QStringLiteral("- 10k users"), QStringLiteral("Seed"),
                                      QStringLiteral("5.000.000")}) {
            model.setAnswer(model.currentQuestion().field, answer);
            model.nextStep();
        }
        model.setAnswer(model.currentQuestion().field, QStringLiteral("Claims paid in minutes"));
    }

    // A member of the fixture, so it outlives the models and sheets that the test bodies create
    // with its service.
    FakeAiService fake;
};

} // namespace

TEST_F(ProfileQuestionsTest, AFounderWithoutARowGetsOneWithTheAnswersAndTemplates)
{
    int completions = 0;
    int dismissals = 0;
    // Two callbacks are counted apart: the one given to the constructor and the one handed to
    // completeOnboarding. Each has to run exactly once.
    ProfileQuestionsViewModel model([&completions] { ++completions; }, fake.serviceFactory());
    // The answers are used in the order they are queued. The first becomes the connection request
    // template; the second is prose, so the cold outreach template has to stay at its default.
    fake.enqueue({FakeAiService::chatText(generatedConnectionTemplate), FakeAiService::chatText(QStringLiteral("not a template"))});
    answerAll(model);
    ASSERT_TRUE(runVoidTask(model.completeOnboarding([&dismissals] { ++dismissals; })));

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(model.isGeneratingTemplates());
    const QJsonObject row = storedRow();
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value(QStringLiteral("business_details")).toString(), QStringLiteral("We insure bikes"));
    EXPECT_EQ(row.value(QStringLiteral("funding_amount")).toString(), QStringLiteral("5.000.000"));
    EXPECT_EQ(row.value(QStringLiteral("billboard")).toString(), QStringLiteral("Claims paid in minutes"));
    EXPECT_FALSE(row.value(QStringLiteral("onboarding_completed")).toBool()) << "the questionnaire is not the onboarding";
    EXPECT_EQ(row.value(QStringLiteral("linkedin_connection_request_template")).toString(), generatedConnectionTemplate);
    EXPECT_EQ(row.value(QStringLiteral("linkedin_cold_outreach_template")).toString(), OnboardingProfile::defaultColdOutreachTemplate)
        << "an answer that is no block list keeps the current template";
    // The questionnaire's own completion is kept in the local defaults under a key made from the
    // user id, apart from the row's onboarding_completed, which stays false.
    EXPECT_TRUE(Defaults::standard().flag(ProfileQuestionsViewModel::completedKey(userId())));
    ASSERT_TRUE(AuthService::shared().currentProfile().has_value());
    EXPECT_FALSE(AuthService::shared().currentProfile()->onboardingCompleted);
}

TEST_F(ProfileQuestionsTest, CompletingKeepsEveryColumnTheQuestionnaireDoesNotEdit)
{
    // Texts, numbers and flags in columns that no question asks about. A completion that wrote a
    // whole new profile would reset them.
    const QJsonObject existing{
        {QStringLiteral("user_id"), userId()},
        {QStringLiteral("first_name"), QStringLiteral("Ana")},
        {QStringLiteral("company_name"), QStringLiteral("Nimbus Labs")},
        {QStringLiteral("industry"), QStringLiteral("Fintech, Insurance")},
        {QStringLiteral("match_button_clicks"), 7},
        {QStringLiteral("crm_investors_processed"), 12},
        {QStringLiteral("hide_browser_processing"), true},
        {QStringLiteral("linkedin_onboarding_completed"), true},
        {QStringLiteral("onboarding_completed"), true},
        {QStringLiteral("knowledge_base_qa"), QStringLiteral("[]")},
        {QStringLiteral("current_active_filters"), QStringLiteral("Fintech,Banking")},
        {QStringLiteral("batch_size"), QStringLiteral("25")},
    };
    ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).insert(existing).execute()).value());
    // The row's id is noted before completing, to show afterwards that the same row was updated
    // and not replaced by a new one.
    const QString storedId = storedRow().value(QStringLiteral("id")).toString();

    ProfileQuestionsViewModel model({}, fake.serviceFactory());
    // The load runs on after the constructor returns. Completing before it ends would not test
    // what happens to a row the model has already read.
    ASSERT_TRUE(waitFor([&model] { return model.profile().companyName == QStringLiteral("Nimbus Labs"); }));
    fake.enqueue({FakeAiService::chatText(generatedConnectionTemplate), FakeAiService::chatText(generatedConnectionTemplate)});
    answerAll(model);
    ASSERT_TRUE(runVoidTask(model.completeOnboarding({})));

    const QJsonObject row = storedRow();
    EXPECT_EQ(row.value(QStringLiteral("id")).toString(), storedId);
    for (const QString &column : existing.keys()) {
        if (column != QStringLiteral("user_id")) {
            // Compares JSON values and not texts, so a 7 that came back as \"7\" would fail too.
            EXPECT_EQ(row.value(column), existing.value(column)) << column.toStdString();
        }
    }
    // Shows that the save took place; without it, a completion that wrote nothing would pass the
    // loop above.
    EXPECT_EQ(row.value(QStringLiteral("achievements")).toString(), QStringLiteral("- 10k users"));
}

TEST_F(ProfileQuestionsTest, ALoadEndingAfterTypingKeepsTheTypedAnswers)
{
    ASSERT_TRUE(storeRowWithBusinessDetails());
    ProfileQuestionsViewModel model({}, fake.serviceFactory());
    // Set right after construction, before the event loop gets a chance to deliver the loaded row.
    model.setAnswer(&OnboardingProfile::businessDetails, QStringLiteral("Typed meanwhile"));
    // The company name was never typed, so its arrival proves that the load has been applied. Only
    // then does the next check mean anything: the row's \"Stored\" has had its chance to overwrite
    // the answer.
    ASSERT_TRUE(waitFor([&model] { return model.profile().companyName == QStringLiteral("Nimbus Labs"); }));
    EXPECT_EQ(model.profile().businessDetails, QStringLiteral("Typed meanwhile"));
}

// The questionnaire edits the session's one copy of the profile too: an answer typed in the
// settings and not saved yet shows in it, and what its completion writes becomes that copy's
// stored text, so a later save of the settings does not write the older typing back.
TEST_F(ProfileQuestionsTest, AnswersLeftUnsavedElsewhereShowHereAndWhatItWritesIsTheSessionsCopy)
{
    ASSERT_TRUE(storeRowWithBusinessDetails());
    ProfileViewModel settings;
    // The settings have to be loaded before anything is typed, so that the two texts below count
    // as unsaved changes against the stored row.
    ASSERT_TRUE(runVoidTask(settings.loadProfile(true)));
    settings.setText(&EditableProfile::businessDetails, QStringLiteral("Typed in the settings"));
    settings.setText(&EditableProfile::companyLocation, QStringLiteral("Oslo"));

    ProfileQuestionsViewModel model({}, fake.serviceFactory());
    ASSERT_TRUE(waitFor([&model] { return model.profile().companyName == QStringLiteral("Nimbus Labs"); }));
    // The row still says \"Stored\", so this text can only have come from the copy shared with the
    // settings.
    EXPECT_EQ(model.profile().businessDetails, QStringLiteral("Typed in the settings"));
    fake.enqueue({FakeAiService::chatText(generatedConnectionTemplate), FakeAiService::chatText(generatedConnectionTemplate)});
    answerAll(model);
    ASSERT_TRUE(runVoidTask(model.completeOnboarding({})));
    // The settings are not loaded again, yet they show the new answer in place of the text typed
    // there before.
    EXPECT_EQ(settings.text(&EditableProfile::businessDetails), QStringLiteral("We insure bikes"));
    EXPECT_EQ(settings.text(&EditableProfile::fundingAmount), QStringLiteral("5.000.000"));
    EXPECT_TRUE(settings.hasUnsavedChanges()) << "the location typed in the settings is still to be saved";

    // The save that could do harm: it has to write the location that is still pending without
    // bringing back \"Typed in the settings\".
    ASSERT_TRUE(runTask(settings.saveProfile()).value_or(false)) << settings.errorMessage().toStdString();
    EXPECT_EQ(storedRow().value(QStringLiteral("business_details")).toString(), QStringLiteral("We insure bikes"));
    EXPECT_EQ(storedRow().value(QStringLiteral("company_location")).toString(), QStringLiteral("Oslo"));
}

// The templates the questionnaire writes are the first two steps' messages: written with the
// stored steps and into the session's copy, so that the next save of anything (the company's name
// here) keeps them, and the templates, the stored steps and the copy agree.
TEST_F(ProfileQuestionsTest, TheTemplatesItWritesStayThroughTheNextSaveAndAgreeWithTheSteps)
{
    ASSERT_TRUE(storeRowWithBusinessDetails());
    ProfileViewModel settings;
    ASSERT_TRUE(runVoidTask(settings.loadProfile(true)));
    // The loop at the end reads the steps at positions 0 and 1, so the test cannot go on with
    // fewer.
    ASSERT_GE(settings.outreachSequenceItems().size(), 2);

    ProfileQuestionsViewModel model({}, fake.serviceFactory());
    ASSERT_TRUE(waitFor([&model] { return model.profile().companyName == QStringLiteral("Nimbus Labs"); }));
    fake.enqueue({FakeAiService::chatText(generatedConnectionTemplate), FakeAiService::chatText(generatedConnectionTemplate)});
    answerAll(model);
    ASSERT_TRUE(runVoidTask(model.completeOnboarding({})));
    EXPECT_FALSE(model.showError()) << model.errorMessage().toStdString();

    // An unrelated edit gives the settings something to save. If their copy still held the old
    // steps, this save would put those back over the generated templates.
    settings.setText(&EditableProfile::companyName, QStringLiteral("Nimbus Mobility"));
    ASSERT_TRUE(runTask(settings.saveProfile()).value_or(false)) << settings.errorMessage().toStdString();

    // The expected blocks are compared decoded, so the stored text may differ in spacing or key
    // order as long as the blocks are the same.
    const QList<MessageBlock> generated = decodeMessageBlocks(generatedConnectionTemplate);
    ASSERT_FALSE(generated.isEmpty());
    const QJsonObject row = storedRow();
    EXPECT_EQ(row.value(QStringLiteral("company_name")).toString(), QStringLiteral("Nimbus Mobility"));
    for (const char *column : {"linkedin_connection_request_template", "linkedin_cold_outreach_template"}) {
        EXPECT_EQ(decodeMessageBlocks(row.value(QString::fromLatin1(column)).toString()), generated) << column;
    }
    // Sorted by sequence_order, so that a position in the stored rows means the same step as that
    // position in the settings' list.
    const auto steps = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("outreach_sequences"))
                                   .select(QStringLiteral("message_blocks"))
                                   .eq(QStringLiteral("user_id"), userId())
                                   .order(QStringLiteral("sequence_order"))
                                   .execute());
    ASSERT_TRUE(steps && *steps);
    const QJsonArray stored = (*steps)->rows();
    ASSERT_GE(stored.size(), 2);
    // Step 0 belongs to the connection request and step 1 to the cold outreach. Both answers were
    // the same list, so both steps must hold the same blocks.
    for (qsizetype order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        EXPECT_EQ(decodeMessageBlocks(stored.at(order)[QStringLiteral("message_blocks")].toString()), generated) << "the stored step";
        EXPECT_EQ(settings.outreachSequenceItems().at(order).blocks, generated) << "the session's copy";
    }
    // Checked last: after the save the copy and the stored state must agree, with nothing left to
    // write.
    EXPECT_FALSE(settings.hasUnsavedChanges());
}

TEST_F(ProfileQuestionsTest, ARefusedSaveKeepsTheSheetOpenWithItsMessageAndSetsNoFlag)
{
    OpenAIService::Configuration keyless = fake.configuration();
    keyless.apiKey.clear();
    int closed = 0;
    // The view makes its service through this factory. Its configuration is a copy, so clearing
    // the key leaves the shared fake as it was.
    ProfileQuestionsView sheet([] {}, [keyless] { return OpenAIService(keyless); });
    QObject::connect(&sheet, &ProfileQuestionsView::dismissRequested, [&closed] { ++closed; });
    sheet.show();
    ProfileQuestionsViewModel &model = *sheet.viewModel();
    answerAll(model);
    // Larger than any request body the backend accepts.
    model.setAnswer(&OnboardingProfile::fundingAmount, QString(6 * 1024 * 1024, QLatin1Char('7')));
    // The oversized amount, about 6.3 million digits, was set straight in the model after the last
    // answer, so the sheet is still on its final step when it submits.
    sheet.submit();
    // The refusal arrives later through the event loop. The longer limit leaves time for sending a
    // body of this size.
    ASSERT_TRUE(waitFor([&model] { return model.showError(); }, std::chrono::seconds(30)));
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(model.isGeneratingTemplates());
    EXPECT_EQ(model.currentStep(), ProfileQuestionsViewModel::totalSteps - 1);
    // The flag must stay unset, or a founder whose answers were not stored would count as having
    // completed the questionnaire.
    EXPECT_FALSE(Defaults::standard().flag(ProfileQuestionsViewModel::completedKey(userId())));
    auto *failure = sheet.findChild<QLabel *>(QStringLiteral("submissionFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_FALSE(failure->text().isEmpty());
}

TEST_F(ProfileQuestionsTest, TheSheetValidatesEachAnswerBeforeGoingOn)
{
    ProfileQuestionsView sheet([] {}, fake.serviceFactory());
    sheet.show();
    EXPECT_TRUE(sheet.findChild<QLabel *>(QStringLiteral("profileSetupTitle"))->isVisible());
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("startQuestionnaire")), Qt::LeftButton);
    EXPECT_EQ(sheet.viewModel()->currentStep(), 0);
    EXPECT_FALSE(sheet.findChild<QLabel *>(QStringLiteral("profileSetupTitle"))->isVisible());
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("stepCounter"))->text(), QStringLiteral("Step 1 of 6"));
    // The bar shows the step the counter names: a sixth on step 1, not an empty bar.
    auto *bar = sheet.findChild<QProgressBar *>(QStringLiteral("stepProgress"));
    // Multiplying the value avoids the rounding of a division: with a range of 600, step 1 has to
    // show 100, and 100 times 6 is 600 again.
    EXPECT_EQ(bar->value() * 6, bar->maximum() - bar->minimum());
    EXPECT_FALSE(sheet.findChild<QPushButton *>(QStringLiteral("previousButton"))->isVisible());

    auto *area = sheet.findChild<QPlainTextEdit *>(QStringLiteral("answerArea"));
    // Only spaces and a line break, which must count as no answer although the text is not empty.
    area->setPlainText(QStringLiteral("  \n "));
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("nextButton")), Qt::LeftButton);
    auto *validation = sheet.findChild<QLabel *>(QStringLiteral("validationLine"));
    EXPECT_TRUE(validation->isVisible());
    EXPECT_EQ(sheet.viewModel()->currentStep(), 0);
    // One key press hides the message at once, without waiting for Next. The area now holds a
    // letter among the blanks, so the following click is accepted.
    QTest::keyClick(area, Qt::Key_A);
    EXPECT_FALSE(validation->isVisible());
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("nextButton")), Qt::LeftButton);
    EXPECT_EQ(sheet.viewModel()->currentStep(), 1);
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("stepCounter"))->text(), QStringLiteral("Step 2 of 6"));
    EXPECT_EQ(bar->value() * 6, 2 * (bar->maximum() - bar->minimum()));
    // The same text area serves one question after another, so the first answer must not be left
    // standing in it.
    EXPECT_TRUE(area->toPlainText().isEmpty()) << "the second question starts empty";
}

// Return in the sheet presses no button: not the Next or Previous the founder clicked last (which
// keeps the focus), nor one of them after typing in the one-line amount field.
TEST_F(ProfileQuestionsTest, ReturnInTheSheetPressesNoButton)
{
    struct Case
    {
        const char *label;
        const char *clicked;
        // When set, the focus moves from the clicked button to the amount field before Return is
        // pressed.
        bool typesAnAmount;
        int step; // where the click leads, and where Return leaves the sheet
    };
    // Each case starts from step 3, so Next leads to step 4 and Previous to step 2. A Return that
    // pressed the button again would move the step once more and be noticed.
    const Case cases[] = {
        {"Next clicked", "nextButton", false, 4},
        {"Previous clicked", "previousButton", false, 2},
        {"an amount typed after clicking Next", "nextButton", true, 4},
    };
    QWidget opener;
    opener.resize(1100, 900);
    opener.show();
    // Presented as the screens present it: a sheet over the opener's window.
    SheetPresenter presenter(QString(), &opener, [] { return new ProfileQuestionsView([] {}); });
    presenter.setPresented(true);
    // A QPointer becomes null when the dialog is deleted, so the check after Return can tell a
    // closed sheet from an open one without touching freed memory.
    QPointer<QDialog> dialog = presenter.dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *sheet = dialog->findChild<ProfileQuestionsView *>();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("startQuestionnaire")), Qt::LeftButton);
    // With every question answered, Next is not stopped by validation, and a step that stays put
    // after Return means that no button was pressed.
    answerAll(*sheet->viewModel());
    auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("amountField"));
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        sheet->viewModel()->setCurrentStep(3);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(test.clicked)), Qt::LeftButton);
        ASSERT_EQ(sheet->viewModel()->currentStep(), test.step);
        if (test.typesAnAmount) {
            QTest::mouseClick(amount, Qt::LeftButton);
            QTest::keyClicks(amount, QStringLiteral("1"));
        }
        // The key goes to whichever widget really holds the focus, as it would for a founder. In a
        // QDialog, Return can otherwise press a default or auto-default button.
        QWidget *focused = dialog->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(sheet->viewModel()->currentStep(), test.step);
        EXPECT_TRUE(dialog && dialog->isVisible());
    }
    // The last case ends on the amount question. The digit was added to 5.000.000 and is kept as
    // typed, since Return did not go through Next and nothing put the amount into its stored form.
    EXPECT_EQ(sheet->viewModel()->answer(sheet->viewModel()->currentQuestion().field), QStringLiteral("5.000.0001")) << "the typed digit stays";
    presenter.setPresented(false);
}

// The amount question reads what founders type, through its real field and Next: a form it can
// read goes on as the amount in its stored form; one it cannot stays typed, with why under it.
TEST_F(ProfileQuestionsTest, TheAmountFieldReadsTheFormsFoundersTypeOrSaysWhyNot)
{
    struct Case
    {
        QString typed;
        QString stored; // empty: refused
        // Only the start of the message is compared, and only for a refused form; it stays empty
        // for the others.
        QString refusalStart = {};
    };
    // The unit multiplies what stands before it: \"$1,500K\" is 1,500 times 1,000, stored as
    // 1.500.000. In \"2.500k\" the point may mark decimals, giving 2,500, or thousands, giving
    // 2,500,000, so it is refused instead of guessed. \"2.5\" without a unit is not a whole
    // amount.
    const QList<Case> cases{
        {QStringLiteral("$2.5M"), QStringLiteral("2.500.000")},
        {QStringLiteral("2,500,000"), QStringLiteral("2.500.000")},
        {QStringLiteral("2.5 million"), QStringLiteral("2.500.000")},
        {QStringLiteral("€500k"), QStringLiteral("500.000")},
        {QStringLiteral("5000000"), QStringLiteral("5.000.000")},
        {QStringLiteral("$1,500K"), QStringLiteral("1.500.000")},
        {QStringLiteral("1,000 thousand"), QStringLiteral("1.000.000")},
        {QStringLiteral("$2,500M"), QStringLiteral("2.500.000.000")},
        {QStringLiteral("2.500k"), QString(), QStringLiteral("“2.500k” can be read as 2,500 or as 2,500,000.")},
        {QStringLiteral("25 00"), QString(), QStringLiteral("“25 00” is not an amount.")},
        {QStringLiteral("2.5 mill"), QString(), QStringLiteral("“2.5 mill” is not an amount.")},
        {QStringLiteral("2.5"), QString(), QStringLiteral("Write a whole amount")},
        {QStringLiteral("-1M"), QString(), QStringLiteral("The amount must be more than 0.")},
    };
    ProfileQuestionsView sheet([] {});
    sheet.resize(ProfileQuestionsView::preferredSize);
    sheet.show();
    auto *amount = sheet.findChild<QLineEdit *>(QStringLiteral("amountField"));
    auto *validation = sheet.findChild<QLabel *>(QStringLiteral("validationLine"));
    ASSERT_TRUE(amount && validation);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed.toStdString());
        sheet.viewModel()->setCurrentStep(4);
        // Guards the step number used above: if the questions were reordered, the test would stop
        // here instead of typing into a field that is not shown.
        ASSERT_EQ(sheet.viewModel()->currentQuestion().field, &OnboardingProfile::fundingAmount);
        QTest::mouseClick(amount, Qt::LeftButton);
        // The field still holds the text of the case before. It is emptied with real key presses
        // because QLineEdit does not emit textEdited when its text is changed by the program.
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Backspace);
        typeText(amount, test.typed);
        EXPECT_EQ(amount->text(), test.typed) << "the field keeps what is typed";
        QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("nextButton")), Qt::LeftButton);
        // A refused form has to leave everything in place: the step, the typed text and a visible
        // reason for it.
        if (test.stored.isEmpty()) {
            EXPECT_EQ(sheet.viewModel()->currentStep(), 4);
            EXPECT_TRUE(validation->isVisible());
            EXPECT_TRUE(validation->text().startsWith(test.refusalStart)) << validation->text().toStdString();
            EXPECT_EQ(amount->text(), test.typed);
        } else {
            EXPECT_EQ(sheet.viewModel()->currentStep(), 5);
            // The model already holds the stored form once Next has gone on, so completing later
            // needs no further conversion.
            EXPECT_EQ(sheet.viewModel()->profile().fundingAmount, test.stored);
            // Going back from step 5 shows the question again, and the field has to be filled from
            // the model and not keep the typed form, such as \"$2.5M\" for 2.500.000.
            QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("previousButton")), Qt::LeftButton);
            EXPECT_EQ(amount->text(), test.stored) << "back on the question, the field shows what will be stored";
        }
    }
}
