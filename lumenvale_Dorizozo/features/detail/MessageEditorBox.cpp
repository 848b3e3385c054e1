/*
 * Switches one message box between a read-only view and an editor, with a button bar that follows
 * the state. The mode is changed through setEditing, which also swaps the two widgets, recolours
 * the frame and refreshes the buttons. Typing flows from the editor through holdTyping into a
 * HeldTyping, once the row has given a place, and comes back through editHeld. Saving is a
 * coroutine around the row's callback: success releases the held typing and returns to the
 * read-only view, while failure leaves the editor open with the reason shown.
 */
#include "features/detail/MessageEditorBox.h"

#include "features/detail/DetailParts.h"
#include "features/detail/MessageText.h"
#include "features/detail/MessageWithHighlightsView.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "services/session/HeldTyping.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// How long the saved notice and the "Copied!" look stay, before DelayScale adjusts it.
constexpr int noticeMs = 2000;

// The alpha is written as a fraction from 0 to 1, so an opaque colour ends in 1 and a half
// transparent one in about 0.5.
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

QPushButton *barButton(const QString &objectName, const QString &text, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(TextStyle::font(12, QFont::Medium));
    if (!icon.isEmpty()) {
        button->setIcon(Icons::named(icon, Palette::inkBlack()));
        button->setIconSize({11, 11});
    }
    return button;
}

// The first arg call fills %1 to %3 in one go; each later call fills the lowest number left, so
// the order of the chain must match the numbering. Values 8, 6, 12 give a radius of 8px and a
// padding of 6px 12px.
void styleButton(QPushButton *button, const QColor &fill, const QColor &hover, const QColor &text, int radius, int vertical, int horizontal)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: %4px; padding: %5px %6px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:disabled { color: %7; }")
                              .arg(rgba(fill), rgba(hover), rgba(text))
                              .arg(radius)
                              .arg(vertical)
                              .arg(horizontal)
                              .arg(rgba(Palette::steelGray())));
}

QWidget *stripOf(QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setFixedHeight(1);
    // A plain child widget does not paint its palette's window colour unless told to fill its
    // background.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, Palette::paleGray());
    strip->setPalette(palette);
    return strip;
}

} // namespace

MessageEditorBox::MessageEditorBox(const QString &title, Saver saver, QWidget *parent)
    : QWidget(parent)
    , m_saver(std::move(saver))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *titleLabel = TextStyle::label(title, 16, QFont::Medium, Palette::inkBlack(), this);
    titleLabel->setObjectName(QStringLiteral("messageRowTitle"));
    column->addWidget(titleLabel);

    m_box = new CardFrame(this, Palette::lightGray(), Palette::silverGray(), 12);
    m_boxLayout = new QVBoxLayout(m_box);
    m_boxLayout->setContentsMargins(1, 1, 1, 1);
    m_boxLayout->setSpacing(0);
    column->addWidget(m_box);

    m_textArea = new QWidget(m_box);
    auto *textLayout = new QVBoxLayout(m_textArea);
    textLayout->setContentsMargins(16, 16, 16, 16);
    m_text = new MessageWithHighlightsView(m_textArea);
    textLayout->addWidget(m_text);
    m_boxLayout->addWidget(m_textArea);

    m_editor = new QPlainTextEdit(m_box);
    m_editor->setObjectName(QStringLiteral("messageEditor"));
    m_editor->setFont(TextStyle::font(15));
    m_editor->setMinimumHeight(120);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: #111827; padding: 12px; }"));
    m_editor->hide();
    m_boxLayout->addWidget(m_editor);
    m_boxLayout->addWidget(stripOf(m_box));

    auto *bar = new QWidget(m_box);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    barLayout->setSpacing(8);
    m_cancel = barButton(QStringLiteral("messageCancelButton"), tr("Cancel"), {}, bar);
    m_cancel->setFont(TextStyle::font(13, QFont::Medium));
    styleButton(m_cancel, Palette::paleGray(), Palette::paleGray(), Palette::steelGray(), 10, 8, 16);
    m_save = barButton(QStringLiteral("messageSaveButton"), tr("Save"), QStringLiteral("checkmark"), bar);
    m_save->setFont(TextStyle::font(13, QFont::Medium));
    styleButton(m_save, Palette::accentOrange(), Palette::accentOrange(), Palette::inkBlack(), 10, 8, 16);
    m_saveSpinner = new Spinner(bar, 12, Palette::inkBlack());
    m_saveSpinner->hide();

    m_savedNotice = new QWidget(bar);
    m_savedNotice->setObjectName(QStringLiteral("savedNotice"));
    auto *noticeLayout = new QHBoxLayout(m_savedNotice);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(6);
    auto *noticeIcon = new QLabel(m_savedNotice);
    noticeIcon->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), {12, 12}, Palette::accentOrange(), devicePixelRatioF()));
    noticeLayout->addWidget(noticeIcon);
    noticeLayout->addWidget(TextStyle::label(tr("Saved successfully"), 12, QFont::Medium, Palette::accentOrange(), m_savedNotice));
    m_savedNotice->hide();

    m_failureNotice = DetailParts::failureNotice(QStringLiteral("notSavedNotice"), bar);

    m_edit = barButton(QStringLiteral("messageEditButton"), tr("Edit"), QStringLiteral("pencil"), bar);
    styleButton(m_edit, Palette::withOpacity(Palette::paleGray(), 0.5), Palette::paleGray(), Palette::inkBlack(), 8, 6, 12);
    m_copy = barButton(QStringLiteral("messageCopyButton"), tr("Copy"), QStringLiteral("doc.on.doc"), bar);
    styleButton(m_copy, Palette::withOpacity(Palette::paleGray(), 0.5), Palette::paleGray(), Palette::inkBlack(), 8, 6, 12);

    barLayout->addWidget(m_cancel);
    barLayout->addWidget(m_save);
    barLayout->addWidget(m_saveSpinner);
    // The only item with a stretch factor: while visible, the failure reason takes the spare
    // width. While it is hidden, the spacer further on takes it and keeps Edit and Copy on the
    // right.
    barLayout->addWidget(m_failureNotice, 1);
    barLayout->addWidget(m_savedNotice);
    barLayout->addStretch();
    barLayout->addWidget(m_edit);
    barLayout->addWidget(m_copy);
    m_boxLayout->addWidget(bar);

    connect(m_edit, &QPushButton::clicked, this, &MessageEditorBox::startEditing);
    // Cancelling also releases the held typing, so the discarded text is not brought back later.
    // The editor keeps its old content, which the next startEditing overwrites.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_failureNotice->hide();
        if (m_typing)
            m_typing->release();
        setEditing(false);
    });
    connect(m_editor, &QPlainTextEdit::textChanged, this, &MessageEditorBox::holdTyping);
    // A QCoro task starts at once and runs on after its task object is dropped, so the result can
    // be ignored here.
    connect(m_save, &QPushButton::clicked, this, [this] { saveEdit(); });
    connect(m_copy, &QPushButton::clicked, this, &MessageEditorBox::copyMessage);
    // Brings the widgets into the read-only state. With no text given yet, this hides Edit and
    // Copy as well.
    setEditing(false);
}

// Inserting at 0 and then at 1 puts the header on top and the dividing line between it and the
// message. A second call would stack another header above the first.
void MessageEditorBox::setHeader(QWidget *header)
{
    m_boxLayout->insertWidget(0, header);
    m_boxLayout->insertWidget(1, stripOf(m_box));
}

// Leaves the editor and m_editBase alone, so a text arriving during an edit does not overwrite
// what is being typed; it is seen once the edit ends.
void MessageEditorBox::setShownText(const QString &text)
{
    m_shownText = text;
    m_text->setMessageContent(text);
    refreshButtons();
}

// The first call creates the HeldTyping with its two callbacks; later calls only move it to the
// new place. Until the first call, holdTyping does nothing and resumeHeldEdit returns false.
void MessageEditorBox::holdTypingAt(const UnsavedWork::Place &place)
{
    if (m_typing) {
        m_typing->setPlace(place);
        return;
    }
    m_typing = new HeldTyping(place, [this](const QJsonValue &typed) { editHeld(typed.toString()); }, [this] { setEditing(false); }, this);
}

bool MessageEditorBox::resumeHeldEdit()
{
    return m_typing && m_typing->bringBack();
}

// Fills the editor while m_isEditing is still false, so the textChanged this causes is not taken
// for typing. The signal comes last, which lets a row move the holding place before the first key
// is pressed. The editor receives the stored text as it is, not the extracted text that the view
// shows.
void MessageEditorBox::startEditing()
{
    m_editBase = m_shownText;
    m_editor->setPlainText(m_shownText);
    setEditing(true);
    Q_EMIT editingStarted();
}

// The base is the stored text now shown, not the typed one, so the row must set the shown text
// before resuming. With "Hi" stored and "Hi Ann" held, deleting " Ann" gets back to the base and
// releases the hold.
void MessageEditorBox::editHeld(const QString &typed)
{
    m_editBase = m_shownText;
    m_editor->setPlainText(typed);
    setEditing(true);
}

// Runs on every textChanged, including those caused by setPlainText, hence the check for an edit
// in progress. The whole text is compared with the base each time, so undoing all changes by hand
// counts as no edit.
void MessageEditorBox::holdTyping()
{
    if (!m_typing || !m_isEditing)
        return;
    const QString typed = m_editor->toPlainText();
    if (typed == m_editBase)
        m_typing->release();
    else
        m_typing->hold(typed);
}

void MessageEditorBox::setEditing(bool editing)
{
    m_isEditing = editing;
    m_textArea->setVisible(!editing);
    m_editor->setVisible(editing);
    m_box->setColors(Palette::lightGray(), editing ? Palette::withOpacity(Palette::accentOrange(), 0.3) : Palette::silverGray());
    refreshButtons();
}

// A second save is kept out by the disabled Save button; saveEdit itself does not look at
// m_isSaving.
void MessageEditorBox::setSaving(bool saving)
{
    m_isSaving = saving;
    // The edit stays as it is until the backend has answered: a failed save hands it back whole.
    m_editor->setReadOnly(saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_saveSpinner->setVisible(saving);
}

// Edit and Copy need a text, so an empty message offers neither. The saved notice does not last
// into an edit, and the failure notice does not last beyond one.
void MessageEditorBox::refreshButtons()
{
    m_cancel->setVisible(m_isEditing);
    m_save->setVisible(m_isEditing);
    m_edit->setVisible(!m_isEditing && !m_shownText.isEmpty());
    m_copy->setVisible(!m_isEditing && !m_shownText.isEmpty());
    if (m_isEditing)
        m_savedNotice->hide();
    if (!m_isEditing)
        m_failureNotice->hide();
}

QCoro::Task<> MessageEditorBox::saveEdit()
{
    // The box can be destroyed while the save is awaited. After the co_await, no member may be
    // touched before this pointer has been checked.
    QPointer<MessageEditorBox> self = this;
    m_failureNotice->hide();
    setSaving(true);
    const InvestorDetailViewModel::SaveOutcome outcome = co_await m_saver(m_editor->toPlainText());
    if (!self)
        co_return;
    setSaving(false);
    if (!outcome.saved) {
        showFailureNotice(outcome.failure);
        co_return;
    }
    // The text is stored now, so holding it any longer would bring back a finished edit. The view
    // still shows m_shownText, which changes only when the row calls setShownText.
    if (m_typing)
        m_typing->release();
    setEditing(false);
    showSavedNotice();
}

void MessageEditorBox::showSavedNotice()
{
    m_savedNotice->show();
    // The notice is the timer's context object, so the call is dropped if the notice is destroyed
    // first.
    QTimer::singleShot(DelayScale::scaledMs(noticeMs), m_savedNotice, &QWidget::hide);
}

void MessageEditorBox::showFailureNotice(const QString &reason)
{
    m_failureNotice->setText(reason);
    m_failureNotice->show();
}

void MessageEditorBox::copyMessage()
{
    // Copies what the view displays: for a message stored as JSON, its text without the wrapping.
    QGuiApplication::clipboard()->setText(extractText(m_shownText));
    m_copy->setText(tr("Copied!"));
    m_copy->setIcon(Icons::named(QStringLiteral("checkmark"), Palette::accentOrange()));
    styleButton(m_copy, Palette::withOpacity(Palette::accentOrange(), 0.15), Palette::withOpacity(Palette::accentOrange(), 0.15),
                Palette::accentOrange(), 8, 6, 12);
    // The button is also the timer's context, so the lambda does not run once the button is gone
    // and needs no null check. The look it restores must stay the same as the one set in the
    // constructor.
    QPointer<QPushButton> copy = m_copy;
    QTimer::singleShot(DelayScale::scaledMs(noticeMs), m_copy, [copy] {
        copy->setText(tr("Copy"));
        copy->setIcon(Icons::named(QStringLiteral("doc.on.doc"), Palette::inkBlack()));
        styleButton(copy, Palette::withOpacity(Palette::paleGray(), 0.5), Palette::paleGray(), Palette::inkBlack(), 8, 6, 12);
    });
}
