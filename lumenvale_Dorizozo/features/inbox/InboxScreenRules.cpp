/*
 * Answers the inbox screen's questions with functions that keep nothing between calls: the widgets
 * pass in the current state and get back a look, a label, a yes or no, or a checked value. An
 * empty optional means there is nothing to show or the input was refused, depending on the
 * function. Some answers also depend on the surroundings, namely the application palette, the
 * locale and the local time zone.
 */
#include "features/inbox/InboxScreenRules.h"

#include "models/Palette.h"

#include <QGuiApplication>
#include <QLocale>

#include <limits>
#include <QPalette>
#include <QUrl>

namespace InboxScreenRules {

// Drafts take precedence: with both a draft and a scheduled message listed, the button offers the
// draft action. Title and icon follow that choice, the colours only whether there is anything to
// act on.
BulkButtonLook bulkButtonLook(bool bulkMode, bool anyDraft, bool anyScheduled)
{
    BulkButtonLook look;
    if (anyDraft) {
        look.title = bulkMode ? QStringLiteral("Schedule sending") : QStringLiteral("Bulk Approve Draft Messages");
        look.icon = bulkMode ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("checkmark.circle");
    } else if (anyScheduled) {
        look.title = bulkMode ? QStringLiteral("Move back to drafts") : QStringLiteral("Bulk Unschedule Messages");
        look.icon = bulkMode ? QStringLiteral("arrow.uturn.backward.circle.fill") : QStringLiteral("clock.arrow.circlepath");
    } else {
        look.title = bulkMode ? QStringLiteral("Select Items") : QStringLiteral("No Actions Available");
        look.icon = bulkMode ? QStringLiteral("questionmark.circle") : QStringLiteral("nosign");
    }
    const bool actionable = anyDraft || anyScheduled;
    // Bulk mode sets a fill and no outline; outside it an available action gets only an outline
    // and an idle button only a fill. The colour left unset stays invalid, which means none.
    if (bulkMode) {
        look.titleColor = Palette::pureWhite();
        look.iconColor = Palette::pureWhite();
        look.fill = actionable ? Palette::accentOrange() : Palette::steelGray();
    } else if (actionable) {
        look.titleColor = Palette::inkBlack();
        look.iconColor = Palette::accentOrange();
        look.outline = Palette::accentOrange();
    } else {
        look.titleColor = Palette::steelGray();
        look.iconColor = Palette::steelGray();
        look.fill = Palette::silverGray();
    }
    return look;
}

// In bulk mode only the selection counts: with nothing ticked the button is off even when there
// are conversations to act on.
bool bulkButtonEnabled(bool bulkMode, bool hasActionableChats, bool selectionEmpty)
{
    return bulkMode ? !selectionEmpty : hasActionableChats;
}

QString stapleButtonTitle(bool stapleActive, const QList<ChatThreadInfo> &threads)
{
    if (stapleActive)
        return QStringLiteral("Exit Staple View");
    const auto drafts = std::count_if(threads.cbegin(), threads.cend(), [](const ChatThreadInfo &thread) { return thread.status == MessageStatus::Draft; });
    return QStringLiteral("Process Inbox Staple (%1)").arg(drafts);
}

// A deck of 1000 by 1000 gives 800 by 700, both capped; one of 600 by 500 gives 570 by 400.
QSizeF stapleCardSize(const QSizeF &deck)
{
    return {std::min(0.95 * deck.width(), 800.0), std::min(0.8 * deck.height(), 700.0)};
}

// For a card 800 wide the threshold is 280: an offset of 300 approves, -300 archives, and exactly
// 280 springs back because both comparisons are strict.
SwipeOutcome swipeOutcome(double offset, double cardWidth)
{
    const double threshold = 0.35 * cardWidth;
    if (offset > threshold)
        return SwipeOutcome::Approve;
    if (offset < -threshold)
        return SwipeOutcome::Archive;
    return SwipeOutcome::SpringBack;
}

// The index counts from 0, so 2 of 12 cards reads "3 of 12". Once the index has moved past the
// last card, 12, the minimum keeps it at "12 of 12".
QString stapleProgressText(int index, int count)
{
    if (count <= 0)
        return {};
    return QStringLiteral("%1 of %2").arg(std::min(index + 1, count)).arg(count);
}

// The empty queue is tested before the finished one, since index 0 of 0 would otherwise read as
// all processed. An inactive deck, or an active one still lacking its card, falls through to the
// loading text.
std::optional<QString> stapleMessage(bool hasCard, bool active, int index, int count)
{
    if (hasCard)
        return std::nullopt;
    if (active && count == 0)
        return QStringLiteral("No items in the staple to process.");
    if (active && index >= count)
        return QStringLiteral("All items processed!");
    return QStringLiteral("Loading Staple...");
}

namespace {

// A line without a conversation never matches, because an empty optional equals no string.
bool isDraftLineOf(const LinkedInMessage &line, const QString &chatId)
{
    return line.chatId == chatId && line.status == MessageStatus::Draft;
}

} // namespace

QString aiResponseTitle(const QList<LinkedInMessage> &lines, const QString &chatId)
{
    const bool hasDraft = std::any_of(lines.cbegin(), lines.cend(), [&](const LinkedInMessage &line) { return isDraftLineOf(line, chatId); });
    return hasDraft ? QStringLiteral("Regenerate AI Response") : QStringLiteral("Generate AI Response");
}

// LinkedInInboxViewModel::generateDraft marks a first draft with a fresh id, which no line
// carries, so the placeholder shows. A rewrite is marked with the existing draft's id; that line
// is already on screen, so no placeholder is added.
bool showsNewDraftPlaceholder(const QList<LinkedInMessage> &lines, const std::optional<QString> &selected,
                              const std::optional<QString> &generatingFor, const std::optional<QUuid> &regenerating)
{
    if (!selected || generatingFor != selected || !regenerating)
        return false;
    return std::none_of(lines.cbegin(), lines.cend(),
                        [&](const LinkedInMessage &line) { return isDraftLineOf(line, *selected) && line.id == *regenerating; });
}

BubbleLook bubbleLook(const LinkedInMessage &line)
{
    BubbleLook look;
    look.onRight = !line.isIncoming;
    look.fill = line.isReminderTask ? Palette::withOpacity(Palette::accentOrange(), 0.25) : Palette::silverGray();
    look.bordered = line.status == MessageStatus::Draft || line.isReminderTask;
    // Incoming lines leave here with side, fill and border set but without buttons or a label,
    // whatever their status.
    if (line.isIncoming)
        return look;
    // Tested before the status, so a reminder line never gets the draft or scheduled controls. Its
    // button appears only when there is a callback to run.
    if (line.isReminderTask) {
        look.showsDoTask = bool(line.onDoTask);
        return look;
    }
    if (line.status == MessageStatus::Draft) {
        look.showsEdit = true;
        look.showsApprove = true;
        look.statusLabel = QStringLiteral("AI Draft");
    } else if (line.status == MessageStatus::Scheduled) {
        look.showsApprove = true;
        look.statusLabel = QStringLiteral("Scheduled");
    }
    return look;
}

QColor sendButtonColor(const QString &input, bool editingDraft)
{
    if (input.isEmpty())
        return Palette::steelGray();
    return editingDraft ? Palette::accentOrange() : QGuiApplication::palette().color(QPalette::Highlight);
}

bool sendButtonEnabled(const QString &input, const std::optional<QString> &selected, bool isLoading)
{
    return !input.isEmpty() && selected.has_value() && !isLoading;
}

// The due time is turned into a local day first, so today must be a local day too. With today on
// 10 March, 7 March reads "3 days ago"; a later day gives a negative difference and falls through
// to month and day.
QString reminderLabelText(const QDateTime &due, const QDate &today)
{
    const QDate day = due.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    const qint64 daysAgo = day.daysTo(today);
    if (daysAgo >= 1)
        return QStringLiteral("%1 day%2 ago").arg(daysAgo).arg(daysAgo == 1 ? QString() : QStringLiteral("s"));
    return QLocale().toString(day, QStringLiteral("MMM dd"));
}

QString reminderDueDateText(const QDate &day)
{
    return QLocale().toString(day, QStringLiteral("MMM d, yyyy"));
}

QColor reminderColor(bool due)
{
    return due ? Palette::systemRed() : Palette::accentOrange();
}

// Compares with the range 0 to 9 because QChar::isDigit would also accept the digits of other
// scripts. "12 days" becomes "12".
QString daysDigitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

std::optional<int> reminderDays(const QString &text, const QDateTime &now)
{
    bool parsed = false;
    const qlonglong days = text.toLongLong(&parsed);
    // Parsed in 64 bits so that 2147483648 is recognised and refused here, before the narrowing to
    // int below.
    if (!parsed || days < 1 || days > std::numeric_limits<int>::max())
        return std::nullopt;
    if (!now.addDays(days).isValid())
        return std::nullopt;
    return int(days);
}

std::optional<QUrl> profileLinkUrl(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    // Text without a scheme parses as a bare path with an empty host and would be refused below;
    // the prefix gives a LinkedIn address its host.
    if (url.scheme().isEmpty() && trimmed.contains(QStringLiteral("linkedin.com"), Qt::CaseInsensitive))
        url = QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return std::nullopt;
    return url;
}

} // namespace InboxScreenRules

bool InboxScreenRules::isLinkedInProfileLink(const QString &link)
{
    const QString trimmed = link.trimmed();
    return !trimmed.isEmpty() && trimmed.toLower().contains(QStringLiteral("linkedin.com"));
}

// The form is checked before the site, so an address on linkedin.com typed without its scheme gets
// the first message.
std::optional<QString> InboxScreenRules::ownProfileLinkProblem(const QString &text)
{
    const QString lower = text.toLower();
    const bool hasScheme = lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://"));
    if (text.trimmed().isEmpty() || !hasScheme || !text.contains(QLatin1Char('.')))
        return QStringLiteral("Please enter a valid URL starting with http:// or https://");
    if (!isLinkedInProfileLink(text))
        return QStringLiteral("Please enter your LinkedIn profile URL: the address must be on linkedin.com");
    return std::nullopt;
}
