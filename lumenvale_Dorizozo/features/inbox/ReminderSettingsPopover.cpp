/*
 * Builds the form that sets or clears one conversation's follow-up reminder and sends the result
 * to the inbox view model. Both writes run asynchronously and come back through finish, which
 * either asks for the form to be closed or puts the error in the banner. Edits of the days and the
 * note are copied into the session's unsaved work under a key made from the chat id, and the
 * constructor reads them back, so typing outlives the widget. That makes the constructor's order
 * matter: the fields are filled before holdTyping is connected to them.
 */
#include "features/inbox/ReminderSettingsPopover.h"

#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/InboxTypingPlaces.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/Palette.h"
#include "platform/Clock.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"
#include "ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text is escaped because the label is rendered as rich text: a title containing < or & would
// otherwise be read as markup beside the icon's img tag.
QLabel *reminderSectionTitle(const QString &icon, const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = TextStyle::label(QStringLiteral("<img src=\"%1\" width=14 height=14> %2").arg(Icons::resourcePath(icon), text.toHtmlEscaped()), 13,
                                   QFont::Medium, color, parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

ReminderSettingsPopover::ReminderSettingsPopover(LinkedInInboxViewModel *viewModel, const ChatThreadInfo &chat, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_chat(chat)
    , m_days(new QLineEdit(this))
    , m_repeat(new ToggleSwitch(this))
    , m_note(new QPlainTextEdit(this))
    , m_validation(TextStyle::label(QString(), 11, QFont::Normal, Palette::systemRed(), this))
    , m_set(new QPushButton(this))
{
    setObjectName(QStringLiteral("reminderSettingsPopover"));
    setFixedWidth(340);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(20);
    // The current reminder section and the clear button further down are built only with a due
    // date, so m_clear stays null for a conversation without one.
    if (m_chat.reminderDueDate)
        body->addWidget(buildCurrentReminder());
    body->addWidget(reminderSectionTitle(QStringLiteral("plus.circle"), QStringLiteral("Set New Reminder"), Palette::inkBlack(), this));
    auto *daysRow = new QHBoxLayout;
    daysRow->setSpacing(12);
    daysRow->addWidget(TextStyle::label(QStringLiteral("Remind me in"), 13, QFont::Normal, Palette::steelGray(), this));
    m_days->setObjectName(QStringLiteral("reminderDaysField"));
    m_days->setPlaceholderText(QStringLiteral("0"));
    m_days->setAlignment(Qt::AlignCenter);
    m_days->setFixedSize(60, 36);
    m_days->setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: #F4F4F4; border: 1px solid rgba(209,213,219,0.3); border-radius: 8px; }"));
    daysRow->addWidget(m_days);
    daysRow->addWidget(TextStyle::label(QStringLiteral("days"), 13, QFont::Normal, Palette::steelGray(), this));
    daysRow->addStretch(1);
    body->addLayout(daysRow);
    auto *repeatRow = new QHBoxLayout;
    repeatRow->addWidget(TextStyle::label(QStringLiteral("Repeat reminder"), 13, QFont::Normal, Palette::inkBlack(), this));
    repeatRow->addStretch(1);
    m_repeat->setObjectName(QStringLiteral("reminderRepeatToggle"));
    m_repeat->setChecked(m_chat.reminderRepeat);
    repeatRow->addWidget(m_repeat);
    body->addLayout(repeatRow);
    body->addWidget(reminderSectionTitle(QStringLiteral("note.text"), QStringLiteral("Task Note (Optional)"), Palette::inkBlack(), this));
    m_note->setObjectName(QStringLiteral("reminderNoteField"));
    m_note->setPlaceholderText(QStringLiteral("Add a note about what to follow up on..."));
    m_note->setFixedHeight(80);
    m_note->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #111827; background: #F4F4F4; border: 1px solid rgba(209,213,219,0.3); border-radius: 12px; padding: 6px; }"));
    body->addWidget(m_note);
    m_validation->setObjectName(QStringLiteral("reminderValidation"));
    m_validation->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,59,48,0.1); border: 1px solid rgba(255,59,48,0.3); border-radius: 8px; padding: 12px; }"));
    m_validation->setVisible(false);
    body->addWidget(m_validation, 0, Qt::AlignHCenter);
    layout->addLayout(body);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    footer->setSpacing(12);
    if (m_chat.reminderDueDate) {
        m_clear = new QPushButton(QStringLiteral("Clear Reminder"), this);
        m_clear->setObjectName(QStringLiteral("clearReminderButton"));
        m_clear->setFixedHeight(44);
        m_clear->setStyleSheet(QStringLiteral("QPushButton { color: #6B7280; background: rgba(244,244,244,0.5); border: 1px solid rgba(209,213,219,0.3); border-radius: 12px; }"));
        connect(m_clear, &QPushButton::clicked, this, &ReminderSettingsPopover::clearCurrentReminder);
        footer->addWidget(m_clear, 1);
    }
    m_set->setObjectName(QStringLiteral("setReminderButton"));
    m_set->setFixedHeight(44);
    m_set->setStyleSheet(QStringLiteral("QPushButton { color: #111827; font-weight: 600; border: none; border-radius: 12px;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(228,134,94,0.9), stop:1 #E4865E); }"
                                        "QPushButton:disabled { color: rgba(17,24,39,0.6); background: rgba(228,134,94,0.54); }"));
    connect(m_set, &QPushButton::clicked, this, &ReminderSettingsPopover::submitReminder);
    footer->addWidget(m_set, 1);
    layout->addLayout(footer);

    // Rewriting the field emits textChanged again, so this handler runs nested with the cleaned
    // text before the outer call goes on. If the filter turns 1a into 1, both runs then work from
    // the field's current content, 1.
    connect(m_days, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString digits = InboxScreenRules::daysDigitsOnly(text);
        if (digits != text)
            m_days->setText(digits);
        showValidation(QString());
        // Passing the current m_busy keeps the state and just recomputes whether the set button is
        // enabled, now that the field may have become empty or filled.
        setBusy(m_busy);
    });
    // Runs after the digit filter is connected, so restored days pass through it too, and before
    // holdTyping is connected. Otherwise setting the days would write to the store while the note
    // field was still empty.
    showHeldTyping();
    connect(m_days, &QLineEdit::textChanged, this, &ReminderSettingsPopover::holdTyping);
    connect(m_note, &QPlainTextEdit::textChanged, this, &ReminderSettingsPopover::holdTyping);
    connect(&SessionServices::currentUnsavedWork(), &UnsavedWork::dropped, this, &ReminderSettingsPopover::clearDroppedTyping);
    setBusy(false);
}

QString ReminderSettingsPopover::storedNote() const
{
    return m_chat.reminderTaskText.value_or(QString());
}

// Holds just what differs from the editor's starting state. With a stored note of Call back and 7
// typed, the object has days = 7 and no note; emptying the note field adds an empty note, since
// that differs from the stored one.
void ReminderSettingsPopover::holdTyping()
{
    QJsonObject typed;
    if (!m_days->text().isEmpty())
        typed.insert(QStringLiteral("days"), m_days->text());
    if (m_note->toPlainText() != storedNote())
        typed.insert(QStringLiteral("note"), m_note->toPlainText());
    SessionServices::currentUnsavedWork().hold(InboxTypingPlaces::reminder(m_chat.id, m_chat.partnerName), typed);
}

// A missing days value reads as an empty string, and a held value that is not an object reads as
// an empty object. The note is tested with contains because an emptied note is a real edit and
// must come back empty, not as the stored text.
void ReminderSettingsPopover::showHeldTyping()
{
    const QJsonObject held = SessionServices::currentUnsavedWork().held(InboxTypingPlaces::reminderKey(m_chat.id)).toObject();
    m_days->setText(held.value(QStringLiteral("days")).toString());
    m_note->setPlainText(held.contains(QStringLiteral("note")) ? held.value(QStringLiteral("note")).toString() : storedNote());
}

// Answers the session's dropped signal; a key other than this chat's is ignored.
void ReminderSettingsPopover::clearDroppedTyping(const QString &key)
{
    if (key != InboxTypingPlaces::reminderKey(m_chat.id))
        return;
    // Both resets can run holdTyping through textChanged; once the two fields are back at their
    // start, it holds an object without keys.
    m_days->clear();
    m_note->setPlainText(storedNote());
}

QWidget *ReminderSettingsPopover::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    auto *bell = new QLabel(header);
    bell->setPixmap(Icons::pixmap(QStringLiteral("bell.badge"), {22, 22}, Palette::accentOrange(), devicePixelRatioF()));
    row->addWidget(bell);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(TextStyle::label(QStringLiteral("Reminder Settings"), 15, QFont::DemiBold, Palette::inkBlack(), header));
    QLabel *subtitle = TextStyle::label(QStringLiteral("Set follow-up reminders for this conversation"), 11, QFont::Normal, Palette::steelGray(), header);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *close = new QPushButton(Icons::named(QStringLiteral("xmark"), Palette::coolGray()), QString(), header);
    close->setObjectName(QStringLiteral("closeReminderPopover"));
    close->setFixedSize(24, 24);
    close->setStyleSheet(QStringLiteral("QPushButton { background: rgba(244,244,244,0.5); border: none; border-radius: 12px; }"));
    // Closing goes straight out as a signal and does not release the held typing, so the next
    // editor of this chat shows it again.
    connect(close, &QPushButton::clicked, this, &ReminderSettingsPopover::closeRequested);
    row->addWidget(close);
    return header;
}

// Needs reminderDueDate to be set, since it is dereferenced unchecked; the constructor calls this
// only in that case.
QWidget *ReminderSettingsPopover::buildCurrentReminder()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("currentReminder"));
    section->setStyleSheet(QStringLiteral("#currentReminder { background: rgba(244,244,244,0.5); border: 1px solid rgba(228,134,94,0.2); border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(reminderSectionTitle(QStringLiteral("clock.badge"), QStringLiteral("Current Reminder"), Palette::accentOrange(), section));
    auto *row = new QHBoxLayout;
    auto *details = new QVBoxLayout;
    details->setSpacing(4);
    // Converted to local time before the date is taken, because the day can differ: 22:30 UTC on
    // the 4th is 00:30 on the 5th at UTC+2.
    details->addWidget(TextStyle::label(InboxScreenRules::reminderDueDateText(m_chat.reminderDueDate->toLocalTime().date()), 13, QFont::Medium,
                                        Palette::inkBlack(), section));
    if (m_chat.reminderRepeat)
        details->addWidget(reminderSectionTitle(QStringLiteral("repeat"), QStringLiteral("Repeating"), Palette::accentOrange(), section));
    if (m_chat.reminderTaskText && !m_chat.reminderTaskText->isEmpty()) {
        QLabel *note = TextStyle::label(*m_chat.reminderTaskText, 11, QFont::Normal, Palette::steelGray(), section);
        note->setWordWrap(true);
        details->addWidget(note);
    }
    // The details take the row's free width, so a wrapped note is as tall as its lines.
    row->addLayout(details, 1);
    auto *trash = new QPushButton(Icons::named(QStringLiteral("trash"), Palette::withOpacity(Palette::systemRed(), 0.8)), QString(), section);
    trash->setObjectName(QStringLiteral("trashReminderButton"));
    trash->setFixedSize(32, 32);
    trash->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,59,48,0.1); border: none; border-radius: 16px; }"));
    connect(trash, &QPushButton::clicked, this, &ReminderSettingsPopover::clearCurrentReminder);
    row->addWidget(trash);
    layout->addLayout(row);
    return section;
}

// isHidden tells whether the banner itself was hidden, unlike isVisible, which is also false while
// the popover is not on screen.
QString ReminderSettingsPopover::validationMessage() const
{
    return m_validation->isHidden() ? QString() : m_validation->text();
}

// An empty message hides the banner. The width is fixed, so adjustSize changes just the height as
// the banner comes and goes.
void ReminderSettingsPopover::showValidation(const QString &message)
{
    m_validation->setText(message);
    m_validation->setVisible(!message.isEmpty());
    adjustSize();
}

void ReminderSettingsPopover::setBusy(bool busy)
{
    m_busy = busy;
    m_set->setText(busy ? QStringLiteral("Setting...") : QStringLiteral("Set Reminder"));
    m_set->setIcon(Icons::named(QStringLiteral("bell.badge.fill"), Palette::inkBlack()));
    m_set->setEnabled(!busy && !m_days->text().isEmpty());
    if (m_clear)
        m_clear->setEnabled(!busy);
}

void ReminderSettingsPopover::submitReminder()
{
    // The method is public and can be called without the button, so an empty or unusable entry has
    // to be caught here; it shows the banner and sends nothing.
    const std::optional<int> days = InboxScreenRules::reminderDays(m_days->text(), Clock::now().toLocalTime());
    if (!days) {
        showValidation(QStringLiteral("Please enter a valid number of days (greater than 0)"));
        return;
    }
    showValidation(QString());
    setBusy(true);
    // An emptied field is sent as no note at all, while an untouched one sends the stored note
    // again, because the field was prefilled with it.
    const QString note = m_note->toPlainText();
    // The context object drops the answer once the popover is gone.
    QCoro::connect(m_viewModel->setReminder(m_chat.id, *days, m_repeat->isChecked(), note.isEmpty() ? std::nullopt : std::optional<QString>(note)), this,
                   [this](bool succeeded) { finish(succeeded); });
}

void ReminderSettingsPopover::clearCurrentReminder()
{
    setBusy(true);
    QCoro::connect(m_viewModel->clearReminder(m_chat.id), this, [this](bool succeeded) { finish(succeeded); });
}

// Both writes end here. On failure the fields and the held typing stay as they are for another
// try, and a missing error text leaves the banner hidden.
void ReminderSettingsPopover::finish(bool succeeded)
{
    setBusy(false);
    if (succeeded) {
        // Done before the signal, since a listener may close or delete the editor in answer to it.
        SessionServices::currentUnsavedWork().release(InboxTypingPlaces::reminderKey(m_chat.id));
        Q_EMIT closeRequested();
    }
    else
        showValidation(m_viewModel->lastError().value_or(QString()));
}
