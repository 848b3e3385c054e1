// The founder-profile screens: the questionnaire's introduction, a question with its
// validation line and the waiting view, and the outreach campaign's empty state and editor
// with three steps, one of them expanded.
#include "ScreenGallery.h"

#include "app/MainWindow.h"
#include "app/UnsavedEditsPrompt.h"
#include "features/inbox/InboxTypingPlaces.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/profile/campaign/OutreachCampaignViewModel.h"
#include "features/profile/editors/CollapsibleMessageGroupView.h"
#include "features/profile/editors/MessageBlockBuilderView.h"
#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "features/profile/questionnaire/QuestionnaireBackground.h"
#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "services/auth/AuthService.h"
#include "services/profile/OutreachRecords.h"
#include "support/TestProfileTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <QCoro/QCoroTask>

namespace {

// Builds services that point at a loopback port where normally nothing listens, so a request made
// by the questionnaire would fail on this machine instead of reaching a real service.
OpenAIService::Factory profileScreensOffline()
{
    return [] {
        OpenAIService::Configuration configuration;
        configuration.baseUrl = QStringLiteral("http://127.0.0.1:9");
        return OpenAIService(configuration);
    };
}

// One sheet is taken through its states in order, each picture building on the one before; the
// waiting view is a separate widget, drawn with no generation behind it.
bool renderQuestionnaire(screens::Context &context)
{
    ProfileQuestionsView sheet([] {}, profileScreensOffline());
    sheet.resize(1000, 800);
    sheet.show();
    bool saved = screens::save(&sheet, context.folder, QStringLiteral("profile-questionnaire-intro.png"));
    sheet.start();
    // The first question is still unanswered, so pressing Next brings up its validation line. The
    // click is handled before it returns, and the picture can follow at once.
    sheet.findChild<QPushButton *>(QStringLiteral("nextButton"))->click();
    saved = screens::save(&sheet, context.folder, QStringLiteral("profile-questionnaire-validation.png")) && saved;
    // The amount field belongs to this step, so the step is changed before the field is looked up.
    sheet.viewModel()->setCurrentStep(4);
    auto *amount = sheet.findChild<QLineEdit *>(QStringLiteral("amountField"));
    amount->setText(QStringLiteral("2.5 mill"));
    // QLineEdit emits textEdited only for typing and not for setText, so the signal is sent by
    // hand to make the text count as the founder's own input.
    Q_EMIT amount->textEdited(amount->text());
    // "2.5 mill" is not accepted as an amount, so this press leaves the sheet on the same step
    // with the refusal showing.
    sheet.findChild<QPushButton *>(QStringLiteral("nextButton"))->click();
    saved = screens::save(&sheet, context.folder, QStringLiteral("profile-questionnaire-amount-refused.png")) && saved;

    TemplateGenerationLoadingView waiting;
    waiting.resize(1000, 800);
    waiting.show();
    return screens::save(&waiting, context.folder, QStringLiteral("profile-questionnaire-waiting.png")) && saved;
}

// Stores a founder whose two outreach templates become the first two steps of the campaign. The id
// is taken by value because the coroutine outlives the call expression while it waits for the
// reply.
QCoro::Task<bool> storeFounderRow(QString userId)
{
    // The connection request has a single block and the cold message two. renderCampaign relies on
    // this difference to choose which step to toggle, so a second block here would change its
    // pictures.
    const QList<MessageBlock> connection{
        {QUuid::createUuid(), QStringLiteral("Connection Request"), QStringLiteral("Replace [First Name] with the investor's name"),
         QStringLiteral("Hi [First Name], I'm the Founder at Nimbus Labs, a Lisbon-based Fintech startup. Insurance that pays in minutes. "
                        "Currently raising 2M + Seed. Happy to talk!")}};
    const QList<MessageBlock> cold{
        {QUuid::createUuid(), QStringLiteral("Greeting"), QStringLiteral("Greet the investor by name"), QStringLiteral("Hi [First Name],")},
        {QUuid::createUuid(), QStringLiteral("CTA"), QStringLiteral("Keep this as it is."),
         QStringLiteral("Would love to hear your thoughts. Would you be up for a quick chat in the coming days?")}};
    const QJsonObject row{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("first_name"), QStringLiteral("Ana")},
        {QStringLiteral("company_name"), QStringLiteral("Nimbus Labs")},
        {QStringLiteral("onboarding_completed"), true},
        {QStringLiteral("linkedin_connection_request_template"), encodeMessageBlocks(connection)},
        {QStringLiteral("linkedin_cold_outreach_template"), encodeMessageBlocks(cold)},
    };
    // Upserting on user_id lets the screen run for a founder who already has a row, for example
    // one left by another screen.
    const auto stored = co_await TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).upsert(row, QStringLiteral("user_id")).execute();
    co_return bool(stored);
}

// The two questions about unsaved profile edits, as they open over the window: a save that finds
// a step changed elsewhere too, and a sign-out with edits not saved yet. Each is closed unanswered.
bool saveProfileQuestions(screens::Context &context)
{
    // Lets the question open, draws it and closes it again. A box that never appeared counts as a
    // failed picture and is not touched further; the second settle lets the code waiting for the
    // answer finish before the next question is asked.
    const auto saveQuestion = [&context](const QString &name, const QString &file) {
        screens::settle();
        auto *box = context.window.findChild<QMessageBox *>(name);
        const bool saved = box && screens::save(box, context.folder, file);
        if (box)
            box->reject();
        screens::settle();
        return saved;
    };
    // The question is made for the window and asked straight away, with one profile field and one
    // outreach step in conflict so that both kinds are listed. The result is kept in a local while
    // the box is opened and closed.
    const auto conflict = ChangedElsewhereQuestion::over(&context.window)(
        ProfileDocument::Conflicts{{QStringLiteral("Company Description")}, {QStringLiteral("the step “Follow-up after a week”")}});
    bool saved = saveQuestion(QStringLiteral("changedElsewhereQuestion"), QStringLiteral("profile-changed-elsewhere-question.png"));
    // A reply typed in the inbox is held too: the question lists it under the profile's edits.
    UnsavedWork &home = SessionServices::currentUnsavedWork();
    const UnsavedWork::Place reply = InboxTypingPlaces::reply(QStringLiteral("screens-chat"), QStringLiteral("Ada Park"));
    home.hold(reply, QStringLiteral("Happy to talk on Thursday"));
    const auto signOut = UnsavedEditsPrompt::settle(&context.window, QStringLiteral("Sign Out"));
    saved = saveQuestion(QStringLiteral("unsavedEditsPrompt"), QStringLiteral("profile-unsaved-edits-prompt.png")) && saved;
    // The held work belongs to the session, so the reply is released by its key; otherwise it
    // would still count as unsaved when saveLeavingDuringASave asks to sign out next.
    home.release(reply.key);
    return saved;
}

// Leaving while a save is under way (here one waiting behind a load): the notice that the sign-out
// waits for it, and the question asked once the wait has run out. Each is closed unanswered.
bool saveLeavingDuringASave(screens::Context &context)
{
    ProfileDocument &document = SessionServices::currentProfileDocument();
    // The caller leaves a step's new title unsaved. Dropping it means that the sign-out meets only
    // the save under way and not the question about unsaved edits.
    document.discardEdits();
    const auto loading = document.load(true);
    // The load is started first so that the save has to queue behind it, which keeps the save
    // unfinished without needing a slow server.
    const auto saving = document.save({});
    // The factor applies to the whole process, so the current one is kept and put back below; left
    // at 0, later scaled delays would run out at once.
    const double factor = DelayScale::factor();
    // The wait runs out at the first turn of the event loop, before the save can end.
    DelayScale::setFactor(0);
    const auto signOut = UnsavedEditsPrompt::settle(&context.window, QStringLiteral("Sign Out"));
    auto *notice = context.window.findChild<QMessageBox *>(QStringLiteral("savingBeforeLeavingNotice"));
    // Other pictures use save, but here the event loop must not turn first: that would end the
    // wait and replace the notice with the question.
    bool saved = notice && screens::saveAsIs(notice, context.folder, QStringLiteral("profile-saving-before-leaving.png"));
    // This is the turn in which the wait runs out, so the question can be looked up only after it.
    // The delay factor must stay at 0 until then.
    screens::settle();
    DelayScale::setFactor(factor);
    auto *question = context.window.findChild<QMessageBox *>(QStringLiteral("stillSavingQuestion"));
    saved = question && screens::save(question, context.folder, QStringLiteral("profile-still-saving-question.png")) && saved;
    if (question)
        question->reject();
    screens::settle();
    return saved;
}

// Draws the campaign twice, before and after the founder has a finished questionnaire, and then
// uses the edited campaign for the questions about leaving.
bool renderCampaign(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        return false;
    const QString key = ProfileQuestionsViewModel::completedKey(user->id);
    // The flag is saved per user and may be left from an earlier run, so it is cleared before the
    // view that should be empty is made.
    Defaults::standard().setFlag(key, false);
    auto *empty = new OutreachCampaignView;
    context.window.setRoot(empty);
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("outreach-campaign-empty.png"));

    if (!screens::awaited(storeFounderRow(user->id)))
        return false;
    // The flag is set only once the row is stored, and a new view is made after both, so that it
    // starts from a complete founder.
    Defaults::standard().setFlag(key, true);
    auto *campaign = new OutreachCampaignView;
    context.window.setRoot(campaign);
    QElapsedTimer waited;
    waited.start();
    // Waits up to ten seconds for the two stored templates to arrive as steps. Running out is not
    // reported here; the count of three below catches it, since no loaded steps plus the added one
    // make only one.
    while (campaign->viewModel()->store()->outreachSequenceItems().size() < 2 && !waited.hasExpired(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    campaign->viewModel()->store()->addSequenceStep();
    // The view has to build the new step's group before the groups are searched for.
    screens::settle();
    const QList<CollapsibleMessageGroupView *> steps = campaign->findChildren<CollapsibleMessageGroupView *>();
    if (steps.size() != 3)
        return false;
    // Only steps with a single block are toggled. The stored connection request has one and the
    // cold message two, so the block count tells them apart without relying on titles or order.
    for (CollapsibleMessageGroupView *step : steps)
        if (step->blockEditor()->blocks().size() == 1)
            step->toggleCollapsed();
    saved = screens::save(&context.window, context.folder, QStringLiteral("outreach-campaign-steps.png")) && saved;
    // An edit not saved yet: the mark beside the save button.
    OutreachSequenceItem edited = campaign->viewModel()->store()->outreachSequenceItems().constLast();
    edited.title = QStringLiteral("Follow-up after a week");
    campaign->viewModel()->store()->updateSequenceStep(edited);
    screens::settle();
    saved = screens::save(&context.window, context.folder, QStringLiteral("outreach-campaign-unsaved.png")) && saved;
    // These two go last and in this order: the first needs the unsaved title from above for its
    // sign-out prompt, and the second discards it.
    saved = saveProfileQuestions(context) && saved;
    return saveLeavingDuringASave(context) && saved;
}

// Building these constants at start-up is what makes the two renderers known to the gallery.
const screens::Registration questionnaire(140, "profile-questionnaire", renderQuestionnaire);
const screens::Registration campaign(141, "outreach-campaign", renderCampaign);

} // namespace
