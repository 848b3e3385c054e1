// The inbox screen's decisions as tables: the bulk button, the bubbles, the AI button, the
// new-draft placeholder, the send button, the reminder label and the profile links.
#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/LinkedInURLInputPopupView.h"
#include "models/Palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace inboxRules = InboxScreenRules;

// Each row gives the mode, whether drafts are pending and whether scheduled messages are. The
// first row has both and still offers approval, so drafts take precedence over scheduled messages.
// With nothing pending, the title depends on the mode alone.
TEST(InboxScreenRules, BulkButtonFollowsModeAndWhatIsPending)
{
    struct Case
    {
        bool bulk, draft, scheduled;
        const char *title, *icon;
        QColor titleColor, fill, outline;
    };
    // A default QColor is invalid and equals any other default one, so it can stand in the table
    // for no fill or no outline.
    const QColor none;
    const Case cases[] = {
        {false, true, true, "Bulk Approve Draft Messages", "checkmark.circle", Palette::inkBlack(), none, Palette::accentOrange()},
        {false, false, true, "Bulk Unschedule Messages", "clock.arrow.circlepath", Palette::inkBlack(), none, Palette::accentOrange()},
        {false, false, false, "No Actions Available", "nosign", Palette::steelGray(), Palette::silverGray(), none},
        {true, true, false, "Schedule sending", "checkmark.circle.fill", Palette::pureWhite(), Palette::accentOrange(), none},
        {true, false, true, "Move back to drafts", "arrow.uturn.backward.circle.fill", Palette::pureWhite(), Palette::accentOrange(), none},
        {true, false, false, "Select Items", "questionmark.circle", Palette::pureWhite(), Palette::steelGray(), none},
    };
    for (const Case &c : cases) {
        const inboxRules::BulkButtonLook look = inboxRules::bulkButtonLook(c.bulk, c.draft, c.scheduled);
        // The title is compared first without a label; the other checks print it to show which row
        // failed.
        EXPECT_EQ(look.title, QString::fromLatin1(c.title));
        EXPECT_EQ(look.icon, QString::fromLatin1(c.icon)) << c.title;
        EXPECT_EQ(look.titleColor, c.titleColor) << c.title;
        EXPECT_EQ(look.fill, c.fill) << c.title;
        EXPECT_EQ(look.outline, c.outline) << c.title;
    }
    // Outside bulk mode the second argument decides and the third is ignored: false, true gives
    // disabled and true, true gives enabled. In bulk mode it is the other way round, and a true
    // third argument, an empty selection, disables the button.
    EXPECT_FALSE(inboxRules::bulkButtonEnabled(false, false, true));
    EXPECT_TRUE(inboxRules::bulkButtonEnabled(false, true, true));
    EXPECT_FALSE(inboxRules::bulkButtonEnabled(true, true, true));
    EXPECT_TRUE(inboxRules::bulkButtonEnabled(true, false, false)) << "in bulk mode only the selection counts";
}

// Builds one line of conversation c with a fresh id, so two lines are never taken for the same
// message. The do-task handler stays empty unless asked for, which lets a row describe a task
// without an action.
LinkedInMessage inboxRuleLine(bool incoming, MessageStatus status, bool task = false, bool withTask = false)
{
    LinkedInMessage line;
    line.id = QUuid::createUuid();
    line.chatId = QStringLiteral("c");
    line.isIncoming = incoming;
    line.status = status;
    line.isReminderTask = task;
    if (withTask)
        line.onDoTask = [] {};
    return line;
}

TEST(InboxScreenRules, BubbleSideFillBorderAndWhatStandsUnderIt)
{
    struct Case
    {
        LinkedInMessage line;
        bool right, tinted, bordered, doTask, edit, approve;
        const char *label;
    };
    // The last three rows show that a task overrides the status: with Draft it gets no label, no
    // edit and no approve button. The do-task button also needs a handler, which is all that
    // separates the sixth row from the last. An incoming draft keeps its border but offers no
    // buttons.
    const Case cases[] = {
        {inboxRuleLine(true, MessageStatus::Scheduled), false, false, false, false, false, false, ""},
        {inboxRuleLine(true, MessageStatus::Draft), false, false, true, false, false, false, ""},
        {inboxRuleLine(false, MessageStatus::None), true, false, false, false, false, false, ""},
        {inboxRuleLine(false, MessageStatus::Draft), true, false, true, false, true, true, "AI Draft"},
        {inboxRuleLine(false, MessageStatus::Scheduled), true, false, false, false, false, true, "Scheduled"},
        {inboxRuleLine(false, MessageStatus::None, true, true), true, true, true, true, false, false, ""},
        {inboxRuleLine(false, MessageStatus::Draft, true, true), true, true, true, true, false, false, ""},
        {inboxRuleLine(false, MessageStatus::None, true, false), true, true, true, false, false, false, ""},
    };
    int row = 0;
    for (const Case &c : cases) {
        const inboxRules::BubbleLook look = inboxRules::bubbleLook(c.line);
        // The lines have no name to print, so a failure reports the position of its row, counted
        // from 0.
        SCOPED_TRACE(row++);
        EXPECT_EQ(look.onRight, c.right);
        // A tinted bubble is the accent orange at a quarter of its opacity; every other bubble in
        // the table is silver gray.
        EXPECT_EQ(look.fill, c.tinted ? Palette::withOpacity(Palette::accentOrange(), 0.25) : Palette::silverGray());
        EXPECT_EQ(look.bordered, c.bordered);
        EXPECT_EQ(look.showsDoTask, c.doTask);
        EXPECT_EQ(look.showsEdit, c.edit);
        EXPECT_EQ(look.showsApprove, c.approve);
        EXPECT_EQ(look.statusLabel, QString::fromLatin1(c.label));
    }
}

// Both rules read the list of lines together with the open conversation's id. A list can hold
// lines of other conversations, so the id has to be compared as well as the status.
TEST(InboxScreenRules, AiTitleAndNewDraftPlaceholderLookAtTheOpenConversationsDraftOnly)
{
    LinkedInMessage draft = inboxRuleLine(false, MessageStatus::Draft);
    LinkedInMessage scheduled = inboxRuleLine(false, MessageStatus::Scheduled);
    LinkedInMessage foreignDraft = inboxRuleLine(false, MessageStatus::Draft);
    foreignDraft.chatId = QStringLiteral("other");
    // The list does contain a draft, but it belongs to conversation other, and the scheduled line
    // is no draft. Neither turns the title into Regenerate.
    EXPECT_EQ(inboxRules::aiResponseTitle({scheduled, foreignDraft}, QStringLiteral("c")), QStringLiteral("Generate AI Response"));
    EXPECT_EQ(inboxRules::aiResponseTitle({scheduled, draft}, QStringLiteral("c")), QStringLiteral("Regenerate AI Response"));

    // The arguments after the lines are the open conversation, the conversation being generated
    // for and the id of the draft being generated. The placeholder needs the two conversations to
    // match and an id that no listed line has yet.
    const std::optional<QString> open = QStringLiteral("c");
    const QUuid fresh = QUuid::createUuid();
    EXPECT_TRUE(inboxRules::showsNewDraftPlaceholder({scheduled}, open, open, fresh)) << "a first draft";
    EXPECT_FALSE(inboxRules::showsNewDraftPlaceholder({draft}, open, open, draft.id)) << "a regeneration shows in the bubble";
    EXPECT_FALSE(inboxRules::showsNewDraftPlaceholder({}, open, QStringLiteral("other"), fresh)) << "another conversation's generation";
    EXPECT_FALSE(inboxRules::showsNewDraftPlaceholder({}, open, open, std::nullopt));
    // Two empty optionals compare equal, so matching conversations are not enough; there must be
    // an open one.
    EXPECT_FALSE(inboxRules::showsNewDraftPlaceholder({}, std::nullopt, std::nullopt, fresh));
}

// Sending needs text, an open conversation and a false third argument; each refused call breaks
// exactly one of these. The text is not trimmed before the test for emptiness.
TEST(InboxScreenRules, SendButtonLooksAtTheRawInput)
{
    const std::optional<QString> open = QStringLiteral("c");
    EXPECT_FALSE(inboxRules::sendButtonEnabled(QString(), open, false));
    EXPECT_TRUE(inboxRules::sendButtonEnabled(QStringLiteral(" \n"), open, false)) << "blank text is not empty";
    EXPECT_FALSE(inboxRules::sendButtonEnabled(QStringLiteral("hi"), std::nullopt, false));
    EXPECT_FALSE(inboxRules::sendButtonEnabled(QStringLiteral("hi"), open, true));
    // Empty input is gray even when the second argument is true. With text and a false second
    // argument the test only demands some colour other than that gray.
    EXPECT_EQ(inboxRules::sendButtonColor(QString(), true), Palette::steelGray());
    EXPECT_EQ(inboxRules::sendButtonColor(QStringLiteral("hi"), true), Palette::accentOrange());
    EXPECT_NE(inboxRules::sendButtonColor(QStringLiteral("hi"), false), Palette::steelGray());
}

// Today is passed in, so the results do not depend on the clock. The hours vary on purpose: 9
// March at 01:00 is Yesterday because only the dates are compared, not the hours that have passed.
TEST(InboxScreenRules, ReminderLabelCountsCalendarDays)
{
    const QDate today(2026, 3, 10);
    const auto at = [](int year, int month, int day, int hour) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); };
    EXPECT_EQ(inboxRules::reminderLabelText(at(2026, 3, 10, 23), today), QStringLiteral("Today"));
    EXPECT_EQ(inboxRules::reminderLabelText(at(2026, 3, 9, 1), today), QStringLiteral("Yesterday"));
    EXPECT_EQ(inboxRules::reminderLabelText(at(2026, 3, 8, 12), today), QStringLiteral("2 days ago"));
    // From 8 February there are 20 days to the end of the month and 10 more to 10 March, which
    // makes 30.
    EXPECT_EQ(inboxRules::reminderLabelText(at(2026, 2, 8, 12), today), QStringLiteral("30 days ago"));
    // A date after today is written out as month and day, without the year even when that is the
    // next one. The expected text goes through QLocale too, so the test holds in any system
    // language.
    EXPECT_EQ(inboxRules::reminderLabelText(at(2027, 3, 11, 0), today), QLocale().toString(QDate(2027, 3, 11), QStringLiteral("MMM dd")));
}

// An address with http or https is opened as it stands, on any host. Without a scheme only the
// LinkedIn addresses are completed with https, and any other scheme is refused.
TEST(InboxScreenRules, ProfileLinksOpenOnlyOverTheWeb)
{
    const struct
    {
        const char *link;
        const char *opened;
    } cases[] = {
        {"https://www.linkedin.com/in/jane", "https://www.linkedin.com/in/jane"},
        {"http://example.com/jane", "http://example.com/jane"},
        {"linkedin.com/in/jane", "https://linkedin.com/in/jane"},
        {"www.linkedin.com/in/jane", "https://www.linkedin.com/in/jane"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"example.com/jane", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        const std::optional<QUrl> url = inboxRules::profileLinkUrl(QString::fromLatin1(c.link));
        // A refused link yields no URL. It is turned into an empty string here so that it can be
        // compared with the empty entry in the table.
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.opened)) << c.link;
    }
}

TEST(InboxScreenRules, ProfileLinkPopupAcceptsOnlyLinkedInWebAddresses)
{
    const QString schemeProblem = QStringLiteral("Please enter a valid URL starting with http:// or https://");
    const QString siteProblem = QStringLiteral("Please enter your LinkedIn profile URL: the address must be on linkedin.com");
    struct Case
    {
        const char *typed;
        QString problem; // empty: accepted
    };
    const Case cases[] = {
        {"https://linkedin.com/in/ada", {}},
        {"HTTP://WWW.LinkedIn.com/in/ada", {}},
        {"  https://linkedin.com/in/ada", schemeProblem}, // the text as typed must start with the scheme
        {"https://localhost", schemeProblem},
        {"linkedin.com/in/ada", schemeProblem},
        {"   ", schemeProblem},
        {"HTTP://a.b", siteProblem},
        {"https://example.com/in/ada", siteProblem},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(inboxRules::ownProfileLinkProblem(typed).value_or(QString()), c.problem) << c.typed;
        // The popup's own yes or no must agree with the rule that supplies the message; otherwise
        // a link could be refused without a reason being shown.
        EXPECT_EQ(LinkedInURLInputPopupView::isValidURL(typed), c.problem.isEmpty()) << c.typed;
    }
}

// A link the view model would refuse never reaches it: the popup says what is wrong and stays.
TEST(InboxScreenRules, ProfileLinkPopupSaysWhatIsWrongAndConfirmsOnlyALinkedInLink)
{
    // The popup keeps no text of its own for the caller: it reads and writes this variable through
    // the first two callbacks. Both variables are declared before the popup because its callbacks
    // refer to them.
    QString input;
    int confirmed = 0;
    LinkedInURLInputPopupView popup([&] { return input; }, [&](const QString &text) { input = text; }, [] {}, [&] { ++confirmed; });
    popup.show();
    auto *save = popup.findChild<QPushButton *>(QStringLiteral("linkedInURLSave"));
    auto *error = popup.findChild<QLabel *>(QStringLiteral("linkedInURLError"));

    // Sends real key events, so the popup sees the text arrive as it would from a user.
    QTest::keyClicks(popup.field(), QStringLiteral("https://example.com/in/ada"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(popup.showsValidationError());
    EXPECT_TRUE(error->text().contains(QStringLiteral("linkedin.com"))) << error->text().toStdString();

    // The refused text is still in the field, and typed keys would be added to it; it has to be
    // cleared before the second address.
    popup.field()->clear();
    QTest::keyClicks(popup.field(), QStringLiteral("https://www.linkedin.com/in/ada"));
    EXPECT_FALSE(popup.showsValidationError()) << "typing hides the error line";
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(popup.showsValidationError());
}

TEST(InboxScreenRules, ProfileLinkPopupNamesItsFieldAboveIt)
{
    QString input;
    LinkedInURLInputPopupView popup([&] { return input; }, [&](const QString &text) { input = text; }, [] {}, [] {});
    // Positions and sizes are only settled once the layout has run, which showing the popup brings
    // about. The geometry checks below depend on it.
    popup.show();
    auto *caption = popup.findChild<QLabel *>(QStringLiteral("linkedInURLCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Profile Link"));
    // The buddy ties the label to the field for keyboard focus and assistive tools, which its
    // place on the screen alone would not do.
    EXPECT_EQ(caption->buddy(), popup.field());
    // Each widget's position is relative to its own parent. Mapping both corners to the popup puts
    // the two rectangles into one coordinate system, so that they can be compared.
    const QRect captionArea(caption->mapTo(&popup, QPoint()), caption->size());
    const QRect fieldArea(popup.field()->mapTo(&popup, QPoint()), popup.field()->size());
    EXPECT_LE(captionArea.bottom(), fieldArea.top()) << "the caption reads before the field";
    EXPECT_LT(captionArea.left(), fieldArea.right());
}

} // namespace

// The threshold is 0.35 of the card, not of the deck: 0.35 × 800 = 280 and 0.35 × 570 = 199.5.
// Taken from the deck of 1000 it would be 350, and the first row would fail.
TEST(InboxScreenRules, StapleSwipeThresholdIsAThirdOfTheCardAndABit)
{
    struct Case
    {
        double deckWidth, cardWidth, threshold;
    };
    const Case cases[] = {{1000, 800, 280}, {600, 570, 199.5}};
    for (const Case &c : cases) {
        const QSizeF card = inboxRules::stapleCardSize(QSizeF(c.deckWidth, 1000));
        EXPECT_DOUBLE_EQ(card.width(), c.cardWidth);
        EXPECT_DOUBLE_EQ(card.height(), 700) << "0.8 of 1000 is capped at 700";
        // Reaching the threshold exactly is not enough in either direction. One unit more decides:
        // to the right approves, to the left archives.
        EXPECT_EQ(inboxRules::swipeOutcome(c.threshold, card.width()), inboxRules::SwipeOutcome::SpringBack) << c.deckWidth;
        EXPECT_EQ(inboxRules::swipeOutcome(-c.threshold, card.width()), inboxRules::SwipeOutcome::SpringBack) << c.deckWidth;
        EXPECT_EQ(inboxRules::swipeOutcome(c.threshold + 1, card.width()), inboxRules::SwipeOutcome::Approve) << c.deckWidth;
        EXPECT_EQ(inboxRules::swipeOutcome(-c.threshold - 1, card.width()), inboxRules::SwipeOutcome::Archive) << c.deckWidth;
    }
}

// The progress text takes a position counted from 0 and shows it from 1, so 2 of 12 reads as 3.
// After the last card the position equals the total, and the number is capped: 3 of 3, not 4 of 3.
TEST(InboxScreenRules, StapleHeaderAndMessageNameNoCardPastTheEnd)
{
    EXPECT_EQ(inboxRules::stapleProgressText(2, 12), QStringLiteral("3 of 12"));
    EXPECT_EQ(inboxRules::stapleProgressText(3, 3), QStringLiteral("3 of 3")) << "every card done";
    EXPECT_EQ(inboxRules::stapleProgressText(0, 0), QString()) << "an empty queue shows no count";

    // A true first argument gives no message at all. Otherwise the position and the total tell an
    // empty queue, 0 and 0, from a finished one, 2 and 2.
    EXPECT_EQ(inboxRules::stapleMessage(true, true, 0, 2), std::nullopt);
    EXPECT_EQ(inboxRules::stapleMessage(false, true, 0, 0), QStringLiteral("No items in the staple to process."));
    EXPECT_EQ(inboxRules::stapleMessage(false, true, 2, 2), QStringLiteral("All items processed!"));
    // The same zero counts mean loading when the second argument is false, so that flag has to be
    // looked at before the queue is called empty.
    EXPECT_EQ(inboxRules::stapleMessage(false, false, 0, 0), QStringLiteral("Loading Staple..."));
}
