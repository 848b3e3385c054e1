/*
 * Checks the onboarding form's rules without signing anybody in: validation, hints, moving between
 * steps, the industry tree and the privacy contact text. Most tests build a view model, put it
 * into a state through fillForm and stateOf, and compare its answers; the table-driven ones use a
 * fresh model for each case, so nothing carries over. The last test alone changes shared state,
 * namely environment variables and the application settings, and clears it again before its final
 * checks.
 */
#include "features/onboarding/OnboardingDocuments.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "platform/AppSettings.h"

#include <gtest/gtest.h>

namespace {

using Kind = PitchDeckUploadState::Kind;

// Fills the six text fields only; the deck state is left to the caller, since validation depends
// on it separately.
void fillForm(OnboardingViewModel &model)
{
    model.setFirstName(QStringLiteral("Ada"));
    model.setLastName(QStringLiteral("Lovelace"));
    model.setCompanyName(QStringLiteral("Engines"));
    model.setIndustry(QStringLiteral("Archiving Service, Collection Agency"));
    model.setCompanyLocation(QStringLiteral("London, UK"));
    model.setCompanyDescription(QStringLiteral("Analytical engines"));
}

// The second value is an error message for Failure and a path for the other kinds. No test here
// uploads the file, so it need not exist.
PitchDeckUploadState stateOf(Kind kind)
{
    return {kind, kind == Kind::Failure ? QStringLiteral("Upload failed: x") : QStringLiteral("/tmp/deck.pdf")};
}

// Runs each of the five deck states once with a full form and once for each of the six fields left
// blank, which makes 30 blank cases.
TEST(OnboardingFormTest, ValidationNeedsEveryFieldAndAChosenOrStoredDeck)
{
    using Setter = void (OnboardingViewModel::*)(const QString &);
    // Pointers to the setters let one loop blank any field. A new required text field needs an
    // entry here and a value in fillForm.
    const QList<std::pair<const char *, Setter>> fields = {
        {"first name", &OnboardingViewModel::setFirstName},       {"last name", &OnboardingViewModel::setLastName},
        {"company", &OnboardingViewModel::setCompanyName},        {"industry", &OnboardingViewModel::setIndustry},
        {"location", &OnboardingViewModel::setCompanyLocation},   {"description", &OnboardingViewModel::setCompanyDescription},
    };
    // Only a chosen or a stored deck passes; a deck still on its way up does not.
    const QList<std::pair<Kind, bool>> deckStates = {
        {Kind::Idle, false}, {Kind::Selected, true}, {Kind::Uploading, false}, {Kind::Success, true}, {Kind::Failure, false},
    };
    for (const auto &[deck, deckValid] : deckStates) {
        SCOPED_TRACE(stateOf(deck).describe().toStdString());
        OnboardingViewModel model;
        fillForm(model);
        model.setPitchDeckUploadState(stateOf(deck));
        EXPECT_EQ(model.validateForm(), deckValid);
        for (const auto &[name, setter] : fields) {
            SCOPED_TRACE(name);
            // One field at a time becomes whitespace, which must count as empty. The Selected and
            // Success rounds are the ones that isolate the field, as the other deck states fail
            // validation anyway.
            OnboardingViewModel blank;
            fillForm(blank);
            blank.setPitchDeckUploadState(stateOf(deck));
            (blank.*setter)(QStringLiteral(" \n\t "));
            EXPECT_FALSE(blank.validateForm());
        }
    }
}

TEST(OnboardingFormTest, HintsShowOnlyOnceTheFormWasChecked)
{
    // Not simply the reverse of the validation table: Uploading does not validate, yet shows no
    // hint because a deck has been chosen.
    const QList<std::pair<Kind, bool>> deckHints = {
        {Kind::Idle, true}, {Kind::Selected, false}, {Kind::Uploading, false}, {Kind::Success, false}, {Kind::Failure, true},
    };
    for (const auto &[deck, hint] : deckHints) {
        OnboardingViewModel model;
        model.setPitchDeckUploadState(stateOf(deck));
        // Nothing has been checked yet, so even an idle deck and a blank text must stay without a
        // hint.
        EXPECT_FALSE(model.shouldShowPitchDeckError());
        EXPECT_FALSE(model.shouldShowError(QStringLiteral("   ")));
        model.setShowValidationErrors(true);
        EXPECT_EQ(model.shouldShowPitchDeckError(), hint) << stateOf(deck).describe().toStdString();
        EXPECT_TRUE(model.shouldShowError(QStringLiteral("  \n")));
        EXPECT_FALSE(model.shouldShowError(QStringLiteral(" a ")));
    }
}

TEST(OnboardingFormTest, NextAndBackWalkTheStepsAndKeepTheAnswers)
{
    OnboardingViewModel model;
    EXPECT_EQ(model.step(), OnboardingViewModel::Step::Welcome);
    EXPECT_FALSE(model.isBackVisible());
    model.next();
    EXPECT_EQ(model.step(), OnboardingViewModel::Step::Questions);
    EXPECT_EQ(model.progressValue(), 1);

    // Trying to leave the empty form is what switches the hints on.
    model.next();
    EXPECT_EQ(model.step(), OnboardingViewModel::Step::Questions) << "an empty form stays";
    EXPECT_TRUE(model.showValidationErrors());

    fillForm(model);
    model.setPitchDeckUploadState(PitchDeckUploadState::selected(QStringLiteral("/tmp/deck.pdf")));
    model.next();
    EXPECT_EQ(model.step(), OnboardingViewModel::Step::Terms);
    EXPECT_EQ(model.nextTitle(), QStringLiteral("Complete"));
    // Both acceptances are needed: neither gives false, terms alone gives false, terms and privacy
    // together give true.
    EXPECT_FALSE(model.isNextEnabled());
    model.toggleTermsAccepted();
    EXPECT_FALSE(model.isNextEnabled());
    model.togglePrivacyAccepted();
    EXPECT_TRUE(model.isNextEnabled());

    // Going back must clear neither the typed answers nor an acceptance already given.
    model.back();
    EXPECT_EQ(model.step(), OnboardingViewModel::Step::Questions);
    EXPECT_EQ(model.firstName(), QStringLiteral("Ada"));
    EXPECT_TRUE(model.termsAccepted());
    model.back();
    EXPECT_EQ(model.step(), OnboardingViewModel::Step::Welcome);
    EXPECT_EQ(model.profile().industry, QStringLiteral("Archiving Service, Collection Agency"));
}

TEST(OnboardingFormTest, TheIndustryTreeHoldsEveryGroupInOrderWithNothingSelected)
{
    const QList<HierarchicalFilter> tree = OnboardingViewModel::defaultIndustryTree();
    // A fixed count, so adding or removing a group means changing this number too.
    ASSERT_EQ(tree.size(), 48);
    for (qsizetype index = 0; index < tree.size(); ++index) {
        // Has to be fatal, because the children are dereferenced below and an empty optional must
        // not be.
        ASSERT_TRUE(tree[index].children.has_value());
        EXPECT_FALSE(tree[index].isSelected);
        if (index > 0) {
            // The strict comparison rules out duplicate names as well as a wrong order.
            EXPECT_LT(tree[index - 1].name, tree[index].name);
        }
        // Looks at the direct children only, not at deeper levels.
        EXPECT_TRUE(std::none_of(tree[index].children->cbegin(), tree[index].children->cend(), [](const HierarchicalFilter &node) { return node.isSelected; }));
    }
}

} // namespace

namespace {

// The privacy policy names the operator's contact from the settings, or says it was not given;
// it never points the founder at an agreement that may not exist.
TEST(OnboardingFormTest, PrivacyPolicyContactComesFromTheOperatorsSettings)
{
    // A contact as given and the lines its section of the policy must contain.
    struct Case
    {
        OnboardingDocuments::PrivacyContact contact;
        QStringList shown;
    };
    const QString none = QStringLiteral("none given by the operator of this installation");
    // Covers both values, each one alone and neither. One missing value is named on its own line,
    // while two missing values shrink to a single sentence.
    const Case cases[] = {
        {{QStringLiteral("privacy@example.org"), QStringLiteral("1 Harbour Road, Leith")},
         {QStringLiteral("• Email: privacy@example.org"), QStringLiteral("• Address: 1 Harbour Road, Leith")}},
        {{QStringLiteral("privacy@example.org"), {}}, {QStringLiteral("• Email: privacy@example.org"), QStringLiteral("• Address: ") + none}},
        {{{}, QStringLiteral("1 Harbour Road, Leith")}, {QStringLiteral("• Email: ") + none, QStringLiteral("• Address: 1 Harbour Road, Leith")}},
        {{}, {QStringLiteral("• The operator of this installation has not given a privacy contact.")}},
    };
    for (const Case &c : cases) {
        const QString policy = OnboardingDocuments::privacyPolicy(c.contact);
        // Searching from the end takes the last mention of the heading, so the lines must stand in
        // the contact section and not just somewhere in the policy.
        const QString contactSection = policy.mid(policy.lastIndexOf(QStringLiteral("Contact Information")));
        for (const QString &line : c.shown)
            EXPECT_TRUE(contactSection.contains(line)) << contactSection.toStdString();
        EXPECT_FALSE(policy.contains(QStringLiteral("service agreement")));
    }

    // The spaces around the address are deliberate: it must come back trimmed. The reload makes
    // the settings pick up the variables.
    qputenv("DORIZOZO_PRIVACY_EMAIL", "  privacy@example.org ");
    qputenv("DORIZOZO_PRIVACY_ADDRESS", "1 Harbour Road, Leith");
    AppSettings::shared().reload();
    const OnboardingDocuments::PrivacyContact read = OnboardingDocuments::privacyContactFromSettings();
    // The values are already held in read, so the variables can go before the checks. The second
    // reload also lets the last line show that the email disappears with its variable.
    qunsetenv("DORIZOZO_PRIVACY_EMAIL");
    qunsetenv("DORIZOZO_PRIVACY_ADDRESS");
    AppSettings::shared().reload();
    EXPECT_EQ(read.email, QStringLiteral("privacy@example.org"));
    EXPECT_EQ(read.address, QStringLiteral("1 Harbour Road, Leith"));
    EXPECT_TRUE(OnboardingDocuments::privacyContactFromSettings().email.isEmpty());
}

} // namespace
