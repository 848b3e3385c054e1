// The inbox screen's decisions that depend only on the view model's state: the bulk button's
// title, icon and colours, the AI response button's title, when the new-draft placeholder
// shows, how a message bubble is drawn, the send button's state and the reminder label's text.
// The widgets draw what these say.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace InboxScreenRules {

struct BulkButtonLook
{
    QString title;
    QString icon;
    QColor titleColor;
    QColor iconColor;
    QColor fill;    // invalid: none
    QColor outline; // invalid: none
};

// By bulk mode and whether any listed conversation has a draft or an unsent scheduled message.
BulkButtonLook bulkButtonLook(bool bulkMode, bool anyDraft, bool anyScheduled);
bool bulkButtonEnabled(bool bulkMode, bool hasActionableChats, bool selectionEmpty);

// "Process Inbox Staple (N)" or "Exit Staple View".
QString stapleButtonTitle(bool stapleActive, const QList<ChatThreadInfo> &threads);

// The review card: 95 % of the deck's width up to 800, 80 % of its height up to 700.
QSizeF stapleCardSize(const QSizeF &deck);
enum class SwipeOutcome { SpringBack, Approve, Archive };
// A release more than 0.35 of the card's width to the right approves, to the left archives.
SwipeOutcome swipeOutcome(double offset, double cardWidth);
// "3 of 12" while a card shows, "12 of 12" once every card is done, nothing for an empty queue.
QString stapleProgressText(int index, int count);
// The deck's message where no card shows; none while one does.
std::optional<QString> stapleMessage(bool hasCard, bool active, int index, int count);

// "Regenerate AI Response" when the conversation has a draft line, else "Generate AI Response".
QString aiResponseTitle(const QList<LinkedInMessage> &lines, const QString &chatId);
// The placeholder below the last line while a first draft is written for the open conversation.
bool showsNewDraftPlaceholder(const QList<LinkedInMessage> &lines, const std::optional<QString> &selected,
                              const std::optional<QString> &generatingFor, const std::optional<QUuid> &regenerating);

struct BubbleLook
{
    bool onRight = false;
    QColor fill;
    bool bordered = false;
    bool showsDoTask = false;     // the "Do Task" button under the bubble
    bool showsEdit = false;       // the pencil
    bool showsApprove = false;    // the checkmark
    QString statusLabel;          // "AI Draft", "Scheduled" or empty
};
BubbleLook bubbleLook(const LinkedInMessage &line);

// The send button: the circle's colour and whether it can be pressed.
QColor sendButtonColor(const QString &input, bool editingDraft);
bool sendButtonEnabled(const QString &input, const std::optional<QString> &selected, bool isLoading);

// "Today", "Yesterday", "N days ago" or the month and day, against the local day `today`.
QString reminderLabelText(const QDateTime &due, const QDate &today);
QColor reminderColor(bool due);
// The current reminder's day in the reminder popover, the medium format: "Dec 18, 2026".
QString reminderDueDateText(const QDate &day);

// The reminder popover's day field keeps only the digits 0 to 9.
QString daysDigitsOnly(const QString &text);
// The day count to set, or none (then "Please enter a valid number of days (greater than 0)"):
// a whole number of at least 1 whose due date the calendar can still reach.
std::optional<int> reminderDays(const QString &text, const QDateTime &now);

// What is wrong with the founder's own profile link as typed in the link popup, or none: it
// starts with http:// or https://, has a dot and lies on linkedin.com (the view model's rule).
std::optional<QString> ownProfileLinkProblem(const QString &text);
// The view model's rule before it saves a link and runs an agent.
bool isLinkedInProfileLink(const QString &link);

// The link a profile name opens: http or https as given, a LinkedIn address without a scheme
// with "https://" put before it; nothing for anything else.
std::optional<QUrl> profileLinkUrl(const QString &link);

} // namespace InboxScreenRules
