// The profile store on the embedded backend: loading from the cache or the backend, seeding
// the first two steps, saving steps, removals and the row, and the regeneration baseline.
#include "ProfileStoreFixture.h"

#include "EmbeddedBackend.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/profile/campaign/OutreachCampaignViewModel.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"
#include "support/ConsoleCapture.h"
#include "support/HoldingProxy.h"
#include "support/RunTask.h"
#include "ui/NoticeStrip.h"
#include "support/TestProfileTables.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// Adds nothing to the fixture; it gives the tests below their suite name.
class ProfileStoreTest : public ProfileStoreFixture
{
};

} // namespace

// Seeding has to happen once: the first load finds no steps and writes orders 0 and 1, and the
// second must find those rows instead of writing another pair.
TEST_F(ProfileStoreTest, ANewFounderGetsStepsZeroAndOneSeededFromTheTemplatesOnce)
{
    ProfileViewModel store;
    ConsoleCapture console;
    load(store);
    ASSERT_TRUE(store.profile().has_value());
    EXPECT_FALSE(store.showError());
    ASSERT_EQ(store.outreachSequenceItems().size(), 2);
    EXPECT_EQ(store.outreachSequenceItems().at(0).title, ProfileDocument::connectionRequestTitle);
    EXPECT_EQ(store.outreachSequenceItems().at(0).blocks, m_connectionBlocks);
    EXPECT_EQ(store.outreachSequenceItems().at(1).blocks, m_coldBlocks);
    EXPECT_EQ(store.outreachSequenceItems().at(1).delayDays, 3);
    // Read from the table, not from the store, so this shows that the seeded steps were written
    // and not merely displayed.
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1}));
    EXPECT_TRUE(console.text().contains(QStringLiteral("🔄 Force refresh requested - skipping cache")));
    EXPECT_TRUE(console.text().contains(QStringLiteral("ℹ️ Copied Connection Request from onboarding_profiles to outreach_sequences.")));
    EXPECT_TRUE(console.text().contains(QStringLiteral("🏁 Finishing profile load process")));

    ProfileViewModel again;
    load(again);
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1}));
    // The same id means the second load took up the stored step; a step seeded again would carry a
    // new id.
    EXPECT_EQ(again.outreachSequenceItems().at(0).id, store.outreachSequenceItems().at(0).id);
}

// Both loads can find the table empty before either has written, so without a guard the orders
// could end as 0, 0, 1, 1. The test asks for one row of each order and for both stores to hold the
// same first step.
TEST_F(ProfileStoreTest, TwoDocumentsInitialisingANewFounderAtOnceLeaveOneRowOfEachOrder)
{
    // Each view model gets its own document, so the two share no loaded state and meet only at the
    // backend.
    ProfileDocument first;
    ProfileDocument second;
    ProfileViewModel campaign(nullptr, &first);
    ProfileViewModel settings(nullptr, &second);
    bool campaignDone = false;
    bool settingsDone = false;
    // The lambda captures nothing, and the task and the pointer are parameters, so the coroutine
    // frame holds all it needs after the call returns. The flags must outlive it, which the wait
    // below sees to.
    const auto mark = [](QCoro::Task<> task, bool *done) -> QCoro::Task<> {
        co_await std::move(task);
        *done = true;
    };
    // A QCoro task starts running when it is called and goes on when its handle is dropped, so
    // both loads are under way before the wait begins.
    mark(campaign.loadProfile(true), &campaignDone);
    mark(settings.loadProfile(true), &settingsDone);
    ASSERT_TRUE(waitFor([&] { return campaignDone && settingsDone; }, std::chrono::seconds(20)));
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1}));
    EXPECT_EQ(campaign.outreachSequenceItems().at(0).id, settings.outreachSequenceItems().at(0).id);
}

TEST_F(ProfileStoreTest, ACachedLoadUsesTheAccountsProfileAndAForcedOneTheBackend)
{
    // Fills the account session's copy of the profile, which the unforced load below reads instead
    // of asking the backend.
    runVoidTask(AuthService::shared().refreshProfile());
    ASSERT_TRUE(AuthService::shared().currentProfile().has_value());
    ProfileViewModel store;
    {
        // This capture ends with the block, so the one made for the forced load starts without the
        // cache messages.
        ConsoleCapture console;
        ASSERT_TRUE(runVoidTask(store.loadProfile(false)));
        EXPECT_TRUE(console.text().contains(QStringLiteral("✅ Loaded profile from cache and decoded blocks.")));
        EXPECT_FALSE(console.text().contains(QStringLiteral("📡 Fetching profile")));
        EXPECT_FALSE(console.text().contains(QStringLiteral("🏁 Finishing profile load process")));
    }
    EXPECT_EQ(store.profile()->companyName, QStringLiteral("Nimbus Labs"));
    ConsoleCapture console;
    load(store);
    // The log line carries the user id in upper case, so the expected text is converted to match.
    EXPECT_TRUE(console.text().contains(QStringLiteral("📡 Fetching profile from Supabase for user: ") + userId().toUpper()));
    EXPECT_TRUE(console.text().contains(QStringLiteral("✅ Decoded 1 profiles")));
}

// The onboarding writes no e-mail address into the row: the account's address shows instead of an
// empty field, and an address the founder stored is kept.
TEST_F(ProfileStoreTest, ARowWithoutAnAddressShowsTheAccountsAddress)
{
    // Makes sure the starting point holds: a missing column and an empty one both read as an empty
    // string here.
    ASSERT_TRUE(profileRow().value(QStringLiteral("email")).toString().isEmpty());
    ProfileViewModel store;
    load(store);
    ASSERT_TRUE(store.profile().has_value());
    EXPECT_EQ(store.profile()->email, AuthService::shared().currentUser()->email);

    // Writes past the store, straight to the table, so only a load that reads the backend can show
    // the new address.
    ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"))
                            .update(QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@nimbus.example")}})
                            .eq(QStringLiteral("user_id"), userId())
                            .execute())
                    .value());
    load(store);
    EXPECT_EQ(store.profile()->email, QStringLiteral("ana@nimbus.example"));
}

TEST_F(ProfileStoreTest, LoadingWithoutARowOrUserFailsWithItsMessageAndKeepsTheProfile)
{
    ProfileViewModel store;
    load(store);
    // A copy, so the comparison after the failed load is against the earlier state and not against
    // the store itself.
    const std::optional<EditableProfile> loaded = store.profile();
    // Removes the row under a store that has already loaded it, so the next forced load gets an
    // answer with no profile in it.
    ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).deleteRows().eq(QStringLiteral("user_id"), userId()).execute())
                    .value());
    load(store);
    EXPECT_TRUE(store.showError());
    EXPECT_EQ(store.errorMessage().toStdString(), "Failed to load profile: it is not there any more. Open the screen again to see what is there now.");
    EXPECT_EQ(store.profile(), loaded);
    // The failing path has to end the loading state too, or a screen would go on waiting.
    EXPECT_FALSE(store.isLoading());
}

TEST_F(ProfileStoreTest, BindingsMarkOnlyRealChanges)
{
    ProfileViewModel store;
    // With no profile loaded there is nothing to write into, so the text is dropped and no change
    // is marked.
    store.setText(&EditableProfile::companyName, QStringLiteral("ignored"));
    EXPECT_FALSE(store.hasUnsavedChanges()) << "no profile yet";
    load(store);
    // The same text as the loaded row: a setter marks a change only when the value differs.
    store.setText(&EditableProfile::companyName, QStringLiteral("Nimbus Labs"));
    EXPECT_FALSE(store.hasUnsavedChanges());
    // Handing the store its own blocks back must count as no change, just like the equal text
    // above.
    store.setKnowledgeBaseQABlocks(store.knowledgeBaseQABlocks());
    EXPECT_FALSE(store.hasUnsavedChanges());
    store.setText(&EditableProfile::companyName, QStringLiteral("Nimbus"));
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.text(&EditableProfile::companyName), QStringLiteral("Nimbus"));
}

TEST_F(ProfileStoreTest, SavingWritesReadNumbersTemplatesAndKnowledgeBaseAndRefusesWhatIsNoNumber)
{
    ProfileViewModel store;
    load(store);
    // Paired with a valid edit of the company name to show that one unreadable number holds back
    // the whole save, not just its own field.
    store.setText(&EditableProfile::batchSize, QStringLiteral("lots"));
    store.setText(&EditableProfile::companyName, QStringLiteral("Nimbus"));
    EXPECT_FALSE(save(store));
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Your changes were not saved. Profiles per Batch: Write a whole number of at least 1."));
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(profileRow().value(QStringLiteral("company_name")).toString(), QStringLiteral("Nimbus Labs")) << "nothing is written";

    // Numbers are read leniently and stored in one form: "1,000" becomes "1000", "+30" becomes
    // "30", and "$2.5M" is 2.5 times a million, stored as "2.500.000". The inbox days end up as a
    // JSON number, not as text.
    store.setText(&EditableProfile::batchSize, QStringLiteral("1,000"));
    store.setText(&EditableProfile::dailyLimit, QStringLiteral("+30"));
    store.setText(&EditableProfile::fundingAmount, QStringLiteral("$2.5M"));
    store.setText(&EditableProfile::daysInboxToProcess, QStringLiteral("14"));
    const QABlock pair{QUuid::createUuid(), QStringLiteral("Pricing"), QStringLiteral("How much?"), QStringLiteral("Free")};
    store.setKnowledgeBaseQABlocks({pair});
    // A copy of the first step: changing it does nothing to the store until updateSequenceStep
    // hands it back.
    OutreachSequenceItem first = store.outreachSequenceItems().at(0);
    first.blocks.first().example = QStringLiteral("Hello there");
    // A negative delay is stored as 0 while the list in the store keeps -2, as the checks at the
    // end show.
    first.delayDays = -2;
    store.updateSequenceStep(first);
    ASSERT_TRUE(save(store)) << store.errorMessage().toStdString();

    EXPECT_FALSE(store.hasUnsavedChanges());
    const QJsonObject row = profileRow();
    EXPECT_EQ(row.value(QStringLiteral("batch_size")).toString(), QStringLiteral("1000"));
    EXPECT_EQ(row.value(QStringLiteral("daily_limit")).toString(), QStringLiteral("30"));
    EXPECT_EQ(row.value(QStringLiteral("funding_amount")).toString(), QStringLiteral("2.500.000"));
    EXPECT_EQ(row.value(QStringLiteral("days_inbox_to_process")).toInteger(), 14);
    EXPECT_EQ(row.value(QStringLiteral("company_name")).toString(), QStringLiteral("Nimbus"));
    EXPECT_EQ(store.text(&EditableProfile::batchSize), QStringLiteral("1000")) << "the fields show what was stored";
    EXPECT_EQ(row.value(QStringLiteral("match_button_clicks")).toInteger(), 4) << "columns outside the profile stay";
    // The column holds the blocks as encoded text, so it is decoded before comparing.
    EXPECT_EQ(OutreachText::knowledgeBaseFromColumn(row.value(QStringLiteral("knowledge_base_qa")).toString()), QList<QABlock>{pair});
    // Saving also writes the first step's blocks back into the connection request template, so the
    // template and step 0 stay the same.
    EXPECT_EQ(decodeMessageBlocks(row.value(QStringLiteral("linkedin_connection_request_template")).toString()), first.blocks);
    EXPECT_EQ(stepRows().at(0).toObject().value(QStringLiteral("delay_days")).toInteger(), 0);
    EXPECT_EQ(store.outreachSequenceItems().at(0).delayDays, -2) << "the list keeps what was typed";
}

TEST_F(ProfileStoreTest, ARemovedStepIsDeletedAtTheNextSaveAndStaysGone)
{
    ProfileViewModel store;
    load(store);
    // Orders count from 0 and titles from 1: after the seeded orders 0 and 1 the new step takes
    // order 2 and is called "New Message Step 3".
    const OutreachSequenceItem added = store.addSequenceStep();
    EXPECT_EQ(added.sequenceOrder, 2);
    EXPECT_EQ(added.title, QStringLiteral("New Message Step 3"));
    const OutreachSequenceItem later = store.addSequenceStep();
    ASSERT_TRUE(save(store));
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1, 2, 3}));

    store.deleteSequenceStep(added.id);
    // The removal leaves orders 0, 1 and 3. The highest plus one is 4, whereas the number of steps
    // would give 3, which the later step already holds.
    EXPECT_EQ(store.addSequenceStep().sequenceOrder, 4) << "one more than the highest order";
    ASSERT_TRUE(save(store));
    // The gap at 2 stays: removing a step does not renumber those after it, so the later step
    // keeps order 3.
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1, 3, 4}));
    load(store);
    ASSERT_EQ(store.outreachSequenceItems().size(), 4);
    // Position and order differ here: position 2 of the list is the step with order 3.
    EXPECT_EQ(store.outreachSequenceItems().at(2).id, later.id);
}

// A step added here and another added elsewhere (another device) since the last load both took
// order 2: the merge keeps the stored one at 2 and moves this one on, so no two steps share one.
TEST_F(ProfileStoreTest, StepsAddedHereAndElsewhereSinceTheLoadAreRenumberedBySave)
{
    // Separate documents stand for two devices: neither learns of the other's step until it talks
    // to the backend.
    ProfileDocument here;
    ProfileDocument elsewhere;
    ProfileViewModel campaign(nullptr, &here);
    ProfileViewModel device(nullptr, &elsewhere);
    load(campaign);
    load(device);
    const OutreachSequenceItem theirs = device.addSequenceStep();
    ASSERT_TRUE(save(device));
    const OutreachSequenceItem mine = campaign.addSequenceStep();
    // The clash the test needs: both stores loaded orders 0 and 1, so each gave its new step order
    // 2.
    ASSERT_EQ(mine.sequenceOrder, theirs.sequenceOrder);
    ASSERT_TRUE(save(campaign));
    EXPECT_EQ(storedOrders(), (QList<qint64>{0, 1, 2, 3}));
    // Looks orders up by id, with the ids in upper case on both sides so that a difference in
    // letter case cannot hide a match.
    QHash<QString, qint64> orders;
    for (const QJsonValue &row : stepRows())
        orders.insert(row[QStringLiteral("id")].toString().toUpper(), row[QStringLiteral("sequence_order")].toInteger());
    EXPECT_EQ(orders.value(UuidText::upper(theirs.id)), 2) << "the stored step keeps its order";
    EXPECT_EQ(orders.value(UuidText::upper(mine.id)), 3);
    ASSERT_EQ(campaign.outreachSequenceItems().size(), 4);
    EXPECT_EQ(campaign.outreachSequenceItems().at(3).id, mine.id) << "the screen shows the order stored";
    // Moving the step from 2 to 3 is part of the save, so it must not show up as a fresh edit
    // afterwards.
    EXPECT_FALSE(campaign.hasUnsavedChanges());
}

TEST_F(ProfileStoreTest, TheBaselineDecidesWhetherMessagesAreRegenerated)
{
    ProfileViewModel store;
    load(store);
    // Sets the baseline that didFirstTwoSequenceItemsChange compares with; the edits that follow
    // are judged against this moment.
    store.captureInitialSequenceItems();
    OutreachSequenceItem third = store.addSequenceStep();
    third.blocks = {MessageBlock::make()};
    store.updateSequenceStep(third);
    ConsoleCapture console;
    EXPECT_FALSE(store.didFirstTwoSequenceItemsChange()) << "later steps never count";
    // Set by hand to stand for a campaign in progress, so the check below can see that the
    // skipping path clears it.
    store.setIsProcessingCampaignSequence(true);
    store.regenerateMessagesIfNeeded();
    EXPECT_TRUE(console.text().contains(QStringLiteral("ProfileViewModel: First two sequence items have not changed. Skipping message regeneration.")));
    EXPECT_FALSE(store.isProcessingCampaignSequence()) << "no generator runs, so nothing else would clear it";

    QList<OutreachSequenceItem> swapped = store.outreachSequenceItems();
    // The comparison goes by position: after the swap both of the first two places hold another
    // step than in the baseline, hence two change messages in the log.
    swapped.swapItemsAt(0, 1);
    store.setOutreachSequenceItems(swapped);
    EXPECT_TRUE(store.didFirstTwoSequenceItemsChange());
    EXPECT_EQ(console.text().count(QStringLiteral("Change detected in the")), 2);
    // An empty list is the boundary case: a step missing from its place counts as a change and is
    // logged as removed.
    store.setOutreachSequenceItems({});
    EXPECT_TRUE(store.didFirstTwoSequenceItemsChange());
    EXPECT_TRUE(console.text().contains(QStringLiteral("ProfileViewModel: First sequence item was removed.")));
    EXPECT_TRUE(console.text().contains(QStringLiteral("ProfileViewModel: Second sequence item was removed.")));
}

namespace {

// The message title of each stored step, by order.
QList<std::pair<qint64, QString>> storedTitles(const QJsonArray &rows)
{
    // Keeps each order beside its title, so a gap left by a removed step shows in the comparison,
    // as in orders 0 and 2.
    QList<std::pair<qint64, QString>> titles;
    for (const QJsonValue &row : rows)
        titles.append({row[QStringLiteral("sequence_order")].toInteger(), row[QStringLiteral("message_title")].toString()});
    return titles;
}

// A first load of the founder's profile while the backend is away: the row comes from the
// account session's copy, the sequence never loads, and the steps are stand-ins.
void loadStandIns(ProfileViewModel &store)
{
    // Has to come before the backend stops, because the unforced load below takes the profile from
    // this copy.
    runVoidTask(AuthService::shared().refreshProfile());
    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    // Read while the backend runs and used again for the restart, so clients that already hold the
    // address reach it again.
    const quint16 port = backend->port();
    backend->stop();
    runVoidTask(store.loadProfile(false));
    // Restarting on the same data directory brings back the rows stored before the stop.
    ASSERT_TRUE(backend->start(AppSettings::shared().dataDirectory(), port));
}

// A load after a failed one lays the founder's edits of the stand-in steps over the stored
// steps, and the save after it writes them.
TEST_F(ProfileStoreTest, ALoadAfterAFailedOneKeepsTheEditsOfTheStandInsOverTheStoredSteps)
{
    const QString connection = ProfileDocument::connectionRequestTitle;
    const QString cold = ProfileDocument::coldOutreachTitle;
    struct Case
    {
        const char *label;
        std::function<void(ProfileViewModel &)> edit;
        QList<std::pair<qint64, QString>> stored;
        bool firstTwoChanged;
    };
    const QList<Case> cases{
        {"an edited first step",
         [](ProfileViewModel &store) {
             OutreachSequenceItem first = store.outreachSequenceItems().at(0);
             first.title = QStringLiteral("Warm opener");
             first.delayDays = 5;
             store.updateSequenceStep(first);
         },
         {{0, QStringLiteral("Warm opener")}, {1, cold}, {2, QStringLiteral("Stored follow-up")}},
         true},
        {"a removed second step", [](ProfileViewModel &store) { store.deleteSequenceStep(store.outreachSequenceItems().at(1).id); },
         {{0, connection}, {2, QStringLiteral("Stored follow-up")}},
         true},
        {"an added step",
         [](ProfileViewModel &store) {
             OutreachSequenceItem added = store.addSequenceStep();
             added.title = QStringLiteral("Typed while offline");
             store.updateSequenceStep(added);
         },
         {{0, connection}, {1, cold}, {2, QStringLiteral("Stored follow-up")}, {3, QStringLiteral("Typed while offline")}},
         false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        // The cases share one founder, so each begins by clearing the steps the case before it
        // stored; the load that follows seeds orders 0 and 1 again.
        ASSERT_TRUE(runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("outreach_sequences")).deleteRows().eq(QStringLiteral("user_id"), userId()).execute()));
        {
            ProfileViewModel seeding;
            load(seeding);
            OutreachSequenceItem later = seeding.addSequenceStep();
            later.title = QStringLiteral("Stored follow-up");
            seeding.updateSequenceStep(later);
            ASSERT_TRUE(save(seeding));
        }
        const QJsonArray before = stepRows();
        // A document of its own, so the store under test starts without the steps loaded for
        // seeding.
        ProfileDocument document;
        ProfileViewModel store(nullptr, &document);
        loadStandIns(store);
        // Confirms that the sequence load failed; otherwise the edits below would be made on
        // stored steps and the test would prove nothing.
        ASSERT_FALSE(store.sequenceLoadError().isEmpty());
        ASSERT_EQ(store.outreachSequenceItems().size(), 2);
        // As the campaign screen does after its load.
        store.captureInitialSequenceItems();
        test.edit(store);

        // The backend runs again, so this load succeeds and has to merge the pending edits instead
        // of overwriting them.
        runVoidTask(store.initializeOutreachSequenceItemsFromProfile());
        EXPECT_TRUE(store.sequenceLoadError().isEmpty());
        EXPECT_TRUE(store.hasUnsavedChanges());
        // The merged step must take the stored id, so that the save changes the existing row
        // instead of adding a second one for the same order.
        EXPECT_EQ(store.outreachSequenceItems().first().id, UuidText::parse(before.at(0)[QStringLiteral("id")].toString()))
            << "the stored step carries the edit";
        // With the second step removed, the follow-up moves into its place, which counts as a
        // change; a step added at the end leaves the first two alone.
        EXPECT_EQ(store.didFirstTwoSequenceItemsChange(), test.firstTwoChanged) << "judged against the stored steps";
        ASSERT_TRUE(save(store)) << store.errorMessage().toStdString();
        EXPECT_EQ(storedTitles(stepRows()), test.stored);
    }
}

// Save on "Outreach Campaign" ends in words: a save that worked says so, and a failed one says
// why in place of that.
TEST_F(ProfileStoreTest, CampaignSaveSaysItSavedOrWhyNot)
{
    // Set for this user before the view is built, and put back at the end because the setting is
    // kept outside the fixture.
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), true);
    OutreachCampaignView view;
    view.resize(1100, 900);
    view.show();
    ProfileViewModel *store = view.viewModel()->store();
    // Waits for the two seeded steps as well as the end of loading, since a sequence that has not
    // loaded cannot be saved.
    ASSERT_TRUE(waitFor([&] { return !store->isLoading() && store->outreachSequenceItems().size() == 2; }));
    auto *save = view.findChild<QPushButton *>(QStringLiteral("saveCampaignSequence"));
    auto *confirmation = view.findChild<QLabel *>(QStringLiteral("campaignSaveConfirmation"));
    auto *failure = view.findChild<QLabel *>(QStringLiteral("campaignSaveFailure"));
    ASSERT_TRUE(save && confirmation && failure);
    // isHidden() asks about the label's own state, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(confirmation->isHidden());

    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !confirmation->isHidden(); }));
    EXPECT_EQ(confirmation->text(), QStringLiteral("Campaign saved."));
    EXPECT_TRUE(failure->isHidden());
    // A click on a disabled button does nothing, so the second save has to wait until the first
    // has released it.
    ASSERT_TRUE(waitFor([&] { return save->isEnabled(); }));

    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    const quint16 port = backend->port();
    backend->stop();
    QTest::mouseClick(save, Qt::LeftButton);
    // The result is kept and checked only after the restart: a failing ASSERT leaves the test at
    // once, and the shared backend would stay stopped for the tests after it.
    const bool failed = waitFor([&] { return !failure->isHidden(); });
    ASSERT_TRUE(backend->start(AppSettings::shared().dataDirectory(), port));
    ASSERT_TRUE(failed);
    // The confirmation from the first save was still showing, so the failed one has to take it
    // away.
    EXPECT_TRUE(confirmation->isHidden()) << "no confirmation beside a failure";
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), false);
}

// The title field of the step card at this position on a screen.
QLineEdit *stepTitleField(QWidget *screen, qsizetype position)
{
    // Searches anew at each call, so a test keeps no pointer to a field across a load. The result
    // is null past the last card, and retype needs a real field.
    const QList<QLineEdit *> titles = screen->findChildren<QLineEdit *>(QStringLiteral("stepTitle"));
    return position < titles.size() ? titles.at(position) : nullptr;
}

void retype(QLineEdit *field, const QString &text)
{
    // Goes through mouse and keys because QLineEdit reports typed text as an edit by the user,
    // which a plain setText does not. Selecting all first makes the typing replace the old title.
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The session's profile document, for as long as this lives, on a client through a proxy that
// can refuse requests.
class ProxiedProfileDocument
{
public:
    ProxiedProfileDocument()
        : m_document(proxy.signedInClient())
    {
        // The pointer is filled in before the scope is opened with these services.
        m_services.profile = &m_document;
        m_scope.emplace(m_services);
    }

    // Declared before the document, whose client comes from it: members are built in this order
    // and destroyed in reverse, so the proxy outlasts the document.
    HoldingProxy proxy{AuthService::shared().embeddedBackend()->port()};

private:
    ProfileDocument m_document;
    SessionServices m_services;
    // Optional so that it can be opened in the constructor body, after the profile pointer is set.
    // Being last, it is destroyed first and ends before the document it refers to.
    std::optional<SessionServicesScope> m_scope;
};

// A save the backend fails says, in the founder's words, what was not saved and what to do; the
// backend's own words go to the log. The edits stay, and a later Save writes them.
TEST_F(ProfileStoreTest, AFailedSaveSaysWhatWasNotSavedAndKeepsTheEdits)
{
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), true);
    // Must exist before the view, so that the view's store picks up the proxied document and its
    // requests can be refused.
    ProxiedProfileDocument proxied;
    HoldingProxy &proxy = proxied.proxy;
    OutreachCampaignView view;
    view.resize(1100, 900);
    view.show();
    ProfileViewModel *store = view.viewModel()->store();
    ASSERT_TRUE(waitFor([&] { return !store->isLoading() && store->outreachSequenceItems().size() == 2; }));
    auto *saveButton = view.findChild<QPushButton *>(QStringLiteral("saveCampaignSequence"));
    auto *failure = view.findChild<QLabel *>(QStringLiteral("campaignSaveFailure"));
    ASSERT_TRUE(saveButton && failure);
    // The ending both cases share; only the words before the colon tell what was not saved.
    const QString why = QStringLiteral(": Dorizozo's server ran into a problem. Your edits are kept. Wait a moment, then try again.");
    const struct
    {
        const char *what;
        // The method and path of the request to refuse. The two cases break a save at different
        // points: when it writes the edits, and when it reads the stored profile.
        QByteArray refused;
        QString failed;
    } cases[] = {
        {"the save is refused", "POST /rest/v1/rpc/save_founder_edits", QStringLiteral("Your changes were not saved")},
        {"the stored profile cannot be read", "GET /rest/v1/onboarding_profiles", QStringLiteral("Nothing was saved")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A different title in each case, so the check of the field cannot pass on text left from
        // the case before.
        retype(stepTitleField(&view, 0), QStringLiteral("Opener ") + QString::fromLatin1(c.what));
        proxy.refuse(c.refused);
        ConsoleCapture console;
        QTest::mouseClick(saveButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !failure->isHidden(); }));
        EXPECT_EQ(failure->text().toStdString(), (c.failed + why).toStdString());
        // The text stops after the first digit of the status, so it matches any 5xx answer, for
        // example "❌ Nothing was saved: server (HTTP 500".
        EXPECT_TRUE(console.text().contains(QStringLiteral("❌ %1: server (HTTP 5").arg(c.failed))) << console.text().toStdString();
        EXPECT_EQ(stepTitleField(&view, 0)->text(), QStringLiteral("Opener ") + QString::fromLatin1(c.what));
        // An empty pattern lifts the refusal; waiting for the button then keeps the next click
        // from landing on a disabled one.
        proxy.refuse({});
        ASSERT_TRUE(waitFor([&] { return saveButton->isEnabled(); }));
    }
    // Saved through the store: the campaign's Save would also start the message generator.
    ASSERT_TRUE(save(*store)) << store->errorMessage().toStdString();
    // The title typed in the last case, kept through its failed save. value(0) gives an empty pair
    // for an empty list, so a missing row fails the comparison instead of stopping the run.
    EXPECT_EQ(storedTitles(stepRows()).value(0).second, QStringLiteral("Opener the stored profile cannot be read"));
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), false);
}

// A sequence that never loaded shows its cause with Retry on "Outreach Campaign"; a save of the
// edited stand-in steps fails in words and keeps the edits, a Retry that fails again keeps them
// too, and one that loads lays them over the stored steps, takes the failed save's line away, and
// Save writes them.
TEST_F(ProfileStoreTest, CampaignShowsASequenceLoadFailureAndNeverDropsEditsOfItsStandIns)
{
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), true);
    ProxiedProfileDocument proxied;
    HoldingProxy &proxy = proxied.proxy;
    const QByteArray sequenceRead = "GET /rest/v1/outreach_sequences";
    // Refuses only the read of the steps, so the profile itself still loads. It is set before the
    // view exists because the view starts loading by itself.
    proxy.refuse(sequenceRead);
    OutreachCampaignView view;
    view.resize(1100, 900);
    view.show();
    ProfileViewModel *store = view.viewModel()->store();
    auto *notice = view.findChild<NoticeStrip *>(QStringLiteral("sequenceLoadNotice"));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(waitFor([&] { return !store->isLoading() && !notice->isHidden(); }));
    EXPECT_TRUE(notice->message().startsWith(QStringLiteral("Your outreach sequence could not be loaded: "))) << notice->message().toStdString();
    ASSERT_EQ(store->outreachSequenceItems().size(), 2);
    // This read uses the account's own client and not the proxied one, so it sees the real table
    // while the proxy refuses.
    EXPECT_TRUE(stepRows().isEmpty()) << "stand-ins, never stored";

    retype(stepTitleField(&view, 0), QStringLiteral("Warm opener"));
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("saveCampaignSequence")), Qt::LeftButton);
    auto *failure = view.findChild<QLabel *>(QStringLiteral("campaignSaveFailure"));
    ASSERT_TRUE(waitFor([&] { return !failure->isHidden(); }));
    EXPECT_TRUE(failure->text().contains(QStringLiteral("never loaded"))) << failure->text().toStdString();
    EXPECT_TRUE(failure->text().contains(QStringLiteral("edits are kept"))) << failure->text().toStdString();
    EXPECT_EQ(store->outreachSequenceItems().first().title, QStringLiteral("Warm opener"));
    EXPECT_TRUE(stepRows().isEmpty()) << "no stand-in became a row";

    auto *retry = notice->findChild<QPushButton *>(QStringLiteral("sequenceLoadRetry"));
    QTest::mouseClick(retry, Qt::LeftButton);
    // The notice stays up when a retry fails, so the button becoming usable again is what marks
    // the end of the attempt.
    ASSERT_TRUE(waitFor([&] { return retry->isEnabled(); }));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(stepTitleField(&view, 0)->text(), QStringLiteral("Warm opener")) << "a failed Retry keeps the edits";
    EXPECT_FALSE(failure->isHidden()) << "the edits still cannot be saved";

    proxy.refuse({});
    QTest::mouseClick(retry, Qt::LeftButton);
    // The notice goes away only once a load has succeeded, so here it can serve as the signal.
    ASSERT_TRUE(waitFor([&] { return notice->isHidden(); }));
    EXPECT_TRUE(failure->isHidden()) << "the line of the failed save no longer holds";
    const QJsonArray seeded = stepRows();
    ASSERT_EQ(seeded.size(), 2);
    EXPECT_EQ(store->outreachSequenceItems().first().id, UuidText::parse(seeded.at(0)[QStringLiteral("id")].toString()));
    EXPECT_EQ(stepTitleField(&view, 0)->text(), QStringLiteral("Warm opener"));
    // The edit now sits on a stored step but is not itself stored, so the screen must still show
    // unsaved changes.
    EXPECT_FALSE(view.findChild<QLabel *>(QStringLiteral("campaignUnsavedMark"))->isHidden());
    // Saved through the store: the campaign's Save would also start the message generator.
    ASSERT_TRUE(save(*store)) << store->errorMessage().toStdString();
    EXPECT_EQ(storedTitles(stepRows()), (QList<std::pair<qint64, QString>>{{0, QStringLiteral("Warm opener")}, {1, ProfileDocument::coldOutreachTitle}}));
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(userId()), false);
}

} // namespace
