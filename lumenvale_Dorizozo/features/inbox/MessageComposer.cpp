/*
 * Ties a growing text field and a round send button to the view model's messageInput. Typing is
 * pushed into the view model, and its change signal brings the text back through showInput(); both
 * directions compare first, which ends the loop. Return and a click on the button both lead to
 * send(). The button's icon and enabled state are worked out again from the view model whenever
 * the input, edited draft, selected chat or loading state changes.
 */
#include "features/inbox/MessageComposer.h"

#include "features/inbox/InboxScreenRules.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int composerMinHeight = 30;
constexpr int composerMaxHeight = 150;
constexpr int sendDiameter = 28;

// The send button's glyph: a white arrow or checkmark on a coloured circle.
QIcon sendIcon(bool editingDraft, const QColor &circle)
{
    // Drawn at 56 by 56 for an icon shown at 28, so it has pixels to spare on dense screens.
    QPixmap pixmap(sendDiameter * 2, sendDiameter * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (editingDraft) {
        painter.setBrush(circle);
        painter.drawEllipse(pixmap.rect());
        // An inset of 14 on each side leaves a centred 28 by 28 checkmark in the 56 pixel circle.
        const QRect mark = pixmap.rect().adjusted(14, 14, -14, -14);
        painter.drawPixmap(mark, Icons::pixmap(QStringLiteral("checkmark"), mark.size(), Palette::pureWhite()));
    } else {
        // The arrow is cut out of the drawing's disc: white behind it shows through.
        painter.setBrush(Palette::pureWhite());
        // The white disc is 40 across, smaller than the 56 pixel drawing, so that it fills the
        // arrow without showing as a rim.
        painter.drawEllipse(pixmap.rect().adjusted(8, 8, -8, -8));
        painter.drawPixmap(pixmap.rect(), Icons::pixmap(QStringLiteral("arrow.up.circle.fill"), pixmap.size(), circle));
    }
    painter.end();
    QIcon icon(pixmap);
    // Without its own disabled pixmap Qt would grey the icon out and alter the colour chosen by
    // sendButtonColor.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

} // namespace

ComposerTextField::ComposerTextField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("composerField"));
    setFont(TextStyle::font(13));
    // Tab moves on to the next widget instead of typing a tab character.
    setTabChangesFocus(true);
    setStyleSheet(QStringLiteral("QPlainTextEdit { color: #111827; background: #FFFFFF; border: 1px solid #DADADA; border-radius: 12px; padding: 4px 6px; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &ComposerTextField::fitHeight);
    fitHeight();
}

QSize ComposerTextField::sizeHint() const
{
    return {200, height()};
}

void ComposerTextField::fitHeight()
{
    // For a plain text edit the document's height counts lines, not pixels. With a line spacing of
    // 16, one line gives 16 + 18 = 34 and is raised to 38, three lines give 66, and ten give 178,
    // which is cut to 150.
    const int lines = std::max(1, int(document()->size().height()));
    const int content = lines * fontMetrics().lineSpacing() + 18;
    setFixedHeight(std::clamp(content, composerMinHeight + 8, composerMaxHeight));
}

void ComposerTextField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Tests Shift alone because Enter on the keypad carries a modifier of its own. Returning early
    // keeps the line break out of the text.
    if (enter && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        Q_EMIT sendRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

MessageComposer::MessageComposer(LinkedInInboxViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_field(new ComposerTextField(this))
    , m_send(new QPushButton(this))
{
    setObjectName(QStringLiteral("messageComposer"));
    // A plain QWidget does not paint its palette's Window colour unless this is on.
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::lightGray());
    setPalette(colors);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(m_field, 1, Qt::AlignBottom);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setFixedSize(sendDiameter, sendDiameter);
    m_send->setIconSize({sendDiameter, sendDiameter});
    m_send->setFlat(true);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; margin-bottom: 5px; }"));

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (m_field->toPlainText() != m_viewModel->messageInput())
            m_viewModel->setMessageInput(m_field->toPlainText());
    });
    connect(m_field, &ComposerTextField::sendRequested, this, &MessageComposer::send);
    connect(m_send, &QPushButton::clicked, this, &MessageComposer::send);
    connect(m_viewModel, &LinkedInInboxViewModel::messageInputChanged, this, &MessageComposer::showInput);
    connect(m_viewModel, &LinkedInInboxViewModel::draftMessageBeingEditedChanged, this, &MessageComposer::refreshButton);
    connect(m_viewModel, &LinkedInInboxViewModel::selectedChatIDChanged, this, &MessageComposer::refreshButton);
    connect(m_viewModel, &LinkedInInboxViewModel::isLoadingChanged, this, &MessageComposer::refreshButton);
    // The flag is a one-time request: it is cleared once the field has the focus. If clearing it
    // emits the signal again, the test at the top ends that second pass.
    connect(m_viewModel, &LinkedInInboxViewModel::shouldFocusMessageInputFromTaskChanged, this, [this] {
        if (!m_viewModel->shouldFocusMessageInputFromTask())
            return;
        focusField();
        m_viewModel->setShouldFocusMessageInputFromTask(false);
    });
    // Takes over text the view model already holds and gives the button its first icon and enabled
    // state.
    showInput();
}

void MessageComposer::focusField()
{
    m_field->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = m_field->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_field->setTextCursor(cursor);
}

void MessageComposer::showInput()
{
    // setPlainText() sends the cursor to the start and clears the undo history. While the user
    // types, the texts already match, so the cursor stays put and just the button is refreshed.
    if (m_field->toPlainText() != m_viewModel->messageInput())
        m_field->setPlainText(m_viewModel->messageInput());
    refreshButton();
}

void MessageComposer::refreshButton()
{
    const QString input = m_viewModel->messageInput();
    const bool editing = m_viewModel->draftMessageBeingEdited().has_value();
    m_send->setIcon(sendIcon(editing, InboxScreenRules::sendButtonColor(input, editing)));
    m_send->setEnabled(InboxScreenRules::sendButtonEnabled(input, m_viewModel->selectedChatID(), m_viewModel->isLoading()));
}

void MessageComposer::send()
{
    // Return gets here without passing through the button, so this test holds the key to the same
    // conditions as a click.
    if (m_send->isEnabled())
        m_viewModel->sendOrUpdateMessage();
}
