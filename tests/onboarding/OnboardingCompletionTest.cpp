/*
 * Runs the onboarding completion end to end for a freshly signed-up account and checks what it
 * stores and what it announces. The fixture signs up a user, writes a deck file into a temporary
 * directory and records two notifications; fill then prepares a view model, the completion is run
 * on it, and small helpers read the row, the deck, the action names and the pending filters back.
 * The session, the defaults and the notification center are shared objects rather than members, so
 * SetUp clears the completion flag and TearDown signs out. The tests cover a new row, an existing
 * row, edits typed during the completion, failed tries and a lost session.
 */
#include "features/onboarding/OnboardingViewModel.h"
#include "services/tour/OnboardingTooltipManager.h"

#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "support/RefusedWrites.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/TestProfileTables.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The same bytes are written to disk and expected back from storage, so a truncated or altered
// upload shows as a plain inequality.
const QByteArray completionPdf = QByteArrayLiteral("%PDF-1.7\n1 0 obj <<>> endobj\n%%EOF\n");
// An upload, a save, an event and a profile load: generous for a loaded machine.
constexpr std::chrono::seconds completionTimeout(120);

// A newly signed-up founder on the shared account session, with a filled form whose deck is
// chosen, and what the completion leaves behind: the row, the stored deck, the defaults and
// the notifications.
class OnboardingCompletionTest : public ::testing::Test
{
protected:
    // Order matters: the id can only be read once the sign-up has set a current user, and
    // writeDeck needs m_deckPath. A fatal failure here, one inside writeDeck included, keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(SessionHelpers::signUpFresh());
        // Lower case is the form used for the user_id filters and the storage folder;
        // pendingIndustries turns it back to upper case for its key.
        m_userId = AuthService::shared().currentUser()->id.toLower();
        // A flag left by an earlier completion would break the tests that expect it to stay false
        // after a failure.
        Defaults::standard().remove(QStringLiteral("InitialOnboardingCompleted"));
        // The space, the hash sign and the upper-case extension make the completion clean the name
        // before storing it; storedDeck spells out the result.
        m_deckPath = QDir(m_files.path()).filePath(QStringLiteral("Seed Deck #2.PDF"));
        writeDeck();
        // Both names share one list, so their relative order can be checked. Capturing the bare
        // pointer is fine because it points at a string literal, which outlives the loop.
        for (const char *name : {"InitialOnboardingCompleted", "OnboardingFiltersCompleted"})
            NotificationCenter::shared().observe(QString::fromLatin1(name), &m_observer, [this, name](const QVariantMap &info) {
                m_notifications.append({QString::fromLatin1(name), info});
            });
    }
    // Also runs after the test that has already signed out by itself, so signing out without a
    // session has to work.
    void TearDown() override { SessionHelpers::signOut(); }

    // Opening for writing creates or truncates the file, so a test can call this again to bring
    // back a deck it removed. The QFile destructor flushes and closes it on return.
    void writeDeck()
    {
        QFile deck(m_deckPath);
        ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
        deck.write(completionPdf);
    }

    // The chooser answers with the fixture's deck path instead of asking anybody, and has to be
    // set before selectPitchDeck. It captures the fixture, which must outlive the model. Terms and
    // privacy stay unaccepted; only the test that goes through the Complete button needs them.
    void fill(OnboardingViewModel &model)
    {
        model.setFirstName(QStringLiteral("Grace"));
        model.setLastName(QStringLiteral("Hopper"));
        model.setCompanyName(QStringLiteral("Compilers Ltd"));
        model.setCompanyLocation(QStringLiteral("Arlington, USA"));
        model.setCompanyDescription(QStringLiteral("Languages for machines"));
        model.setIndustry(m_industry);
        model.setFileChooser([this] { return std::optional<QString>(m_deckPath); });
        model.selectPitchDeck();
    }

    // A task that gives no result within the timeout counts as a failed completion, so tests
    // expecting false also check the error text or the side effects.
    bool complete(OnboardingViewModel &model) { return runTask(model.completeOnboarding(), completionTimeout).value_or(false); }

    // The outer layer of the result tells whether the task ended, the inner one whether the
    // request succeeded; either one missing gives an empty array. Each call queries again, so a
    // test sees the row as it is at that moment.
    QJsonArray rows() const
    {
        const auto found = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), m_userId).execute());
        return found && *found ? (*found)->rows() : QJsonArray();
    }
    // Without a row this is an empty object, whose absent keys read as an empty string, false or
    // the default the caller passes.
    QJsonObject row() const { return rows().isEmpty() ? QJsonObject() : rows().first().toObject(); }
    bool hasRow() const { return !rows().isEmpty(); }
    // The query asks for no order, so callers should test for membership and not for a position.
    QStringList actionNames() const
    {
        const auto rows = runTask(AuthService::shared().supabase()->from(QStringLiteral("user_actions")).select(QStringLiteral("action_name")).eq(QStringLiteral("user_id"), m_userId).execute());
        QStringList names;
        if (rows && *rows) {
            for (const QJsonValue &action : (*rows)->rows())
                names << action.toObject().value(QStringLiteral("action_name")).toString();
        }
        return names;
    }
    // Shows the cleaned name: in "Seed Deck #2.PDF" both spaces and the hash become underscores
    // and the extension goes to lower case, giving "Seed_Deck__2.pdf" in the user's folder. A
    // failed download gives an empty array.
    QByteArray storedDeck() const
    {
        const auto bytes = runTask(AuthService::shared().supabase()->storage().download(QStringLiteral("pitch-decks"), m_userId + QStringLiteral("/Seed_Deck__2.pdf")));
        return bytes && *bytes ? bytes->value() : QByteArray();
    }
    // The key carries the user id in upper case, unlike the queries and the storage folder, so
    // m_userId cannot be appended as it is.
    QString pendingIndustries() const
    {
        return Defaults::standard().text(QStringLiteral("PendingIndustryFilters_") + m_userId.toUpper());
    }

    QTemporaryDir m_files;
    QString m_deckPath;
    QString m_userId;
    // The text has commas throughout, and the tests expect it back unchanged from the row, the
    // pending filters and the notification.
    const QString m_industry = QStringLiteral("Archiving Service, Heating, Ventilation, and Air Conditioning");
    QObject m_observer;
    // Name and payload of each observed notification, in order of arrival.
    QList<std::pair<QString, QVariantMap>> m_notifications;
};

// The flow's task carries no result of its own, so success is read from exactly one completed
// signal.
TEST_F(OnboardingCompletionTest, ANewFounderGetsTheDeckTheRowAndTheHandOver)
{
    OnboardingViewModel model;
    fill(model);
    // A spy records only what is emitted after it is attached, so it has to exist before the flow
    // runs.
    QSignalSpy completed(&model, &OnboardingViewModel::completed);
    ASSERT_TRUE(runVoidTask(model.runCompletionFlow(), completionTimeout));
    ASSERT_EQ(completed.size(), 1) << model.completionError().toStdString();

    const QJsonObject saved = row();
    EXPECT_EQ(saved.value(QStringLiteral("first_name")).toString(), QStringLiteral("Grace"));
    EXPECT_EQ(saved.value(QStringLiteral("company_location")).toString(), QStringLiteral("Arlington, USA"));
    EXPECT_EQ(saved.value(QStringLiteral("industry")).toString(), m_industry);
    EXPECT_EQ(saved.value(QStringLiteral("current_active_filters")).toString(), m_industry);
    EXPECT_TRUE(saved.value(QStringLiteral("onboarding_completed")).toBool());
    EXPECT_EQ(saved.value(QStringLiteral("linkedin_connection_request_template")).toString(), QString());
    // The default of -1 keeps a missing or non-numeric column from passing as the expected 0.
    EXPECT_EQ(saved.value(QStringLiteral("match_button_clicks")).toInt(-1), 0);

    EXPECT_EQ(storedDeck(), completionPdf);
    EXPECT_EQ(model.pitchDeckUploadState().kind, PitchDeckUploadState::Kind::Success);
    EXPECT_TRUE(Defaults::standard().flag(QStringLiteral("InitialOnboardingCompleted")));
    EXPECT_EQ(pendingIndustries(), m_industry);
    // Fatal, because the next lines index into the list. The flag's notification comes first, then
    // the one that carries the chosen industries.
    ASSERT_EQ(m_notifications.size(), 2);
    EXPECT_EQ(m_notifications[0].first, QStringLiteral("InitialOnboardingCompleted"));
    EXPECT_EQ(m_notifications[1].second.value(QStringLiteral("selectedIndustries")).toString(), m_industry);
    // The session's own profile must show the new company at once, without another sign-in or
    // load.
    EXPECT_EQ(AuthService::shared().currentProfile()->companyName, QStringLiteral("Compilers Ltd"));
    EXPECT_TRUE(actionNames().contains(QStringLiteral("onboarding_completed")));
}

// The seeded values differ from what a new founder's row gets, such as 7 clicks against 0, so a
// completion that replaced the row instead of updating its own columns would show.
TEST_F(OnboardingCompletionTest, AnExistingRowKeepsEverythingTheOnboardingDoesNotEdit)
{
    const QJsonObject existing{
        {QStringLiteral("user_id"), m_userId},
        {QStringLiteral("first_name"), QStringLiteral("Old")},
        {QStringLiteral("business_details"), QStringLiteral("We sell compilers")},
        {QStringLiteral("linkedin_cold_outreach_template"), QStringLiteral("Hi {{name}}")},
        {QStringLiteral("match_button_clicks"), 7},
        {QStringLiteral("knowledge_base_qa"), QStringLiteral("[]")},
        {QStringLiteral("linkedin_onboarding_completed"), true},
    };
    const auto inserted = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).insert(existing).execute());
    ASSERT_TRUE(inserted && *inserted);
    // Read back because the insert names no id. The same id afterwards proves the row was updated
    // and not deleted and created again.
    const QString id = row().value(QStringLiteral("id")).toString();

    OnboardingViewModel model;
    fill(model);
    ASSERT_TRUE(complete(model)) << model.completionError().toStdString();
    const QJsonObject saved = row();
    EXPECT_EQ(saved.value(QStringLiteral("id")).toString(), id);
    EXPECT_EQ(saved.value(QStringLiteral("first_name")).toString(), QStringLiteral("Grace"));
    EXPECT_EQ(saved.value(QStringLiteral("business_details")).toString(), QStringLiteral("We sell compilers"));
    EXPECT_EQ(saved.value(QStringLiteral("linkedin_cold_outreach_template")).toString(), QStringLiteral("Hi {{name}}"));
    EXPECT_EQ(saved.value(QStringLiteral("match_button_clicks")).toInt(), 7);
    EXPECT_EQ(saved.value(QStringLiteral("knowledge_base_qa")).toString(), QStringLiteral("[]"));
    EXPECT_TRUE(saved.value(QStringLiteral("linkedin_onboarding_completed")).toBool());
}

// The onboarding edits the session's one copy of the profile too: what it writes becomes that
// copy's stored text, and its shown text where nothing was typed since the completion began (an
// older unsaved name gives way to it); a name typed while the deck goes up and the row is written
// stays, unsaved, as does an unsaved edit of a column it does not write. The next save writes
// those edits over what the onboarding stored, without a question.
TEST_F(OnboardingCompletionTest, WhatTheOnboardingWritesIsStoredAndTextTypedSinceItBeganStays)
{
    const QJsonObject existing{
        {QStringLiteral("user_id"), m_userId},
        {QStringLiteral("company_name"), QStringLiteral("Old Name Ltd")},
        {QStringLiteral("business_details"), QStringLiteral("We sell compilers")},
    };
    const auto inserted = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).insert(existing).execute());
    ASSERT_TRUE(inserted && *inserted);
    // The view model is never handed this document; it reaches it through the session services.
    // The document is declared before the scope, so it is destroyed after it.
    ProfileDocument document;
    SessionServices services;
    services.profile = &document;
    const SessionServicesScope scope(services);
    // Success is an outer value with an empty inner one: an empty outer optional means the load
    // did not end, a filled inner one holds the failure.
    const std::optional<std::optional<FailureSentence>> loaded = runTask(document.load(true));
    ASSERT_TRUE(loaded && !*loaded) << "the profile loads";
    ASSERT_TRUE(document.profile());
    // One edit is in a column the onboarding writes and one in a column it leaves alone, so the
    // two must fare differently.
    EditableProfile before = *document.profile();
    before.firstName = QStringLiteral("Typed Before");
    before.businessDetails = QStringLiteral("Compilers for every machine");
    document.setProfile(before);

    OnboardingViewModel model;
    fill(model);
    // The completion runs up to its first request; what is typed now comes after it began.
    QCoro::Task<bool> completion = model.completeOnboarding();
    // Starts from the document's current copy, so the earlier edits are carried along and only the
    // company name is new.
    EditableProfile meanwhile = *document.profile();
    meanwhile.companyName = QStringLiteral("Typed Meanwhile Ltd");
    document.setProfile(meanwhile);
    ASSERT_TRUE(runTask(std::move(completion), completionTimeout).value_or(false)) << model.completionError().toStdString();
    EXPECT_EQ(row().value(QStringLiteral("company_name")).toString(), QStringLiteral("Compilers Ltd"));
    EXPECT_EQ(document.profile()->companyName, QStringLiteral("Typed Meanwhile Ltd"));
    EXPECT_EQ(document.profile()->firstName, QStringLiteral("Grace"));
    EXPECT_EQ(document.profile()->businessDetails, QStringLiteral("Compilers for every machine"));
    // Two edits are still pending: the company name, stored as "Compilers Ltd" but shown as "Typed
    // Meanwhile Ltd", and the business details.
    EXPECT_TRUE(document.hasUnsavedChanges());

    // The capture is a pointer to this outer bool. The coroutine reads it through the lambda
    // object, so ask has to stay alive until the save ends.
    bool asked = false;
    const auto ask = [asked = &asked](ProfileDocument::Conflicts) -> QCoro::Task<ProfileDocument::ConflictChoice> {
        *asked = true;
        co_return ProfileDocument::ConflictChoice::Cancel;
    };
    const std::optional<ProfileDocument::SaveOutcome> saved = runTask(document.save(ask));
    ASSERT_TRUE(saved && saved->saved) << (saved ? saved->failure.toStdString() : "the save did not end");
    EXPECT_FALSE(asked) << "nothing changed on both sides";
    EXPECT_EQ(row().value(QStringLiteral("company_name")).toString(), QStringLiteral("Typed Meanwhile Ltd"));
    EXPECT_EQ(row().value(QStringLiteral("first_name")).toString(), QStringLiteral("Grace"));
    EXPECT_EQ(row().value(QStringLiteral("business_details")).toString(), QStringLiteral("Compilers for every machine"));
    EXPECT_FALSE(document.hasUnsavedChanges());
}

// One model goes through three tries, each building on the last: the first stops at the missing
// file, the second stores the deck but not the row, the third needs only the row.
TEST_F(OnboardingCompletionTest, AFailedUploadOrSaveLeavesTheFounderOnTheTermsStepWithNoEffects)
{
    OnboardingViewModel model;
    fill(model);
    // Removed after fill, so the model still holds a chosen path that no longer leads to a file.
    QFile::remove(m_deckPath);
    EXPECT_FALSE(complete(model));
    EXPECT_EQ(model.completionError(), QStringLiteral("Selected file does not exist"));
    EXPECT_FALSE(hasRow());

    writeDeck();
    {
        // INSERT is the write to refuse because this founder has no row yet. Checking active and
        // end makes sure the failure comes from the refusal and that the last try is free of it.
        RefusedWrites refused(QStringLiteral("onboarding_profiles"), QStringLiteral("INSERT"));
        ASSERT_TRUE(refused.active());
        EXPECT_FALSE(complete(model));
        ASSERT_TRUE(refused.end());
    }
    EXPECT_FALSE(model.completionError().isEmpty());
    EXPECT_EQ(storedDeck(), completionPdf) << "the deck went up before the save";
    // The flag, the pending filters and the notifications depend on a saved row, so a stored deck
    // alone must not bring them about.
    EXPECT_FALSE(Defaults::standard().flag(QStringLiteral("InitialOnboardingCompleted")));
    EXPECT_TRUE(pendingIndustries().isEmpty());
    EXPECT_TRUE(m_notifications.isEmpty());

    // A stored deck is not sent again: without its file, the next try still goes through.
    QFile::remove(m_deckPath);
    EXPECT_TRUE(complete(model)) << model.completionError().toStdString();
    EXPECT_TRUE(model.completionError().isEmpty());
    EXPECT_TRUE(hasRow());
}

// Goes through the button's own path, so every step must be passed in order: leave Welcome, fill
// the form, reach Terms, accept both documents. Only then does the session end.
TEST_F(OnboardingCompletionTest, TheCompleteButtonReturnsToTheTermsStepWhenNobodyIsSignedIn)
{
    OnboardingViewModel model;
    model.next();
    fill(model);
    model.next();
    model.toggleTermsAccepted();
    model.togglePrivacyAccepted();
    SessionHelpers::signOut();
    // Attached before next, which starts the completion without handing back a task to wait for;
    // the signal is the only sign that it ended.
    QSignalSpy finished(&model, &OnboardingViewModel::completionFinished);
    model.next();
    ASSERT_TRUE(waitFor([&finished] { return !finished.isEmpty(); }, completionTimeout));
    EXPECT_EQ(model.step(), OnboardingViewModel::Step::Terms);
    EXPECT_EQ(model.completionError(), QStringLiteral("User not authenticated. Sign in again, then press Complete again."));
    // Close and Next must be usable again, with both acceptances kept, so the founder can sign in
    // and retry from here.
    EXPECT_TRUE(model.isCloseVisible());
    EXPECT_TRUE(model.isNextEnabled());
    EXPECT_FALSE(Defaults::standard().flag(QStringLiteral("InitialOnboardingCompleted")));
    EXPECT_TRUE(m_notifications.isEmpty());
}

} // namespace
