/*
 * Shows a card with one text field whose content belongs to the owner: the popup reads it through
 * m_readInput and writes it through m_writeInput. Typing goes out through the field's textEdited
 * signal, while present() and showBoundText() bring the bound text back in. Saving checks the
 * bound text, not the field, then either calls m_onConfirm or puts the reason on the error line.
 * Hover and focus on the field reach the popup through an event filter, which restyles the
 * underline.
 */
#include "features/inbox/LinkedInURLInputPopupView.h"

#include "features/inbox/InboxScreenRules.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/ButtonText.h"
#include "ui/CardFrame.h"
#include "ui/PillButton.h"
#include "ui/PopupParts.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString exampleProfileLink = QStringLiteral("https://linkedin.com/in/yourname");

} // namespace

// The four functions are called without a test for emptiness, and calling an empty std::function
// throws, so the owner must pass real ones.
LinkedInURLInputPopupView::LinkedInURLInputPopupView(std::function<QString()> readInput, std::function<void(const QString &)> writeInput,
                                                     std::function<void()> onCancel, std::function<void()> onConfirm, QWidget *parent)
    : QWidget(parent)
    , m_readInput(std::move(readInput))
    , m_writeInput(std::move(writeInput))
    , m_onCancel(std::move(onCancel))
    , m_onConfirm(std::move(onConfirm))
    , m_field(new QLineEdit(this))
    , m_underline(new QWidget(this))
    , m_error(TextStyle::label(QStringLiteral("Please enter a valid URL starting with http:// or https://"), 11, QFont::Normal, Palette::systemRed(), this))
{
    setObjectName(QStringLiteral("linkedInURLPopup"));
    setMaximumWidth(450);
    QVBoxLayout *stack = nullptr;
    CardFrame *card = PopupParts::lightCard(&stack);
    card->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    stack->setSpacing(20);

    stack->addWidget(PopupParts::iconDisc(QStringLiteral("link.circle.fill"), card), 0, Qt::AlignHCenter);
    QLabel *title = TextStyle::label(QStringLiteral("LinkedIn Profile URL Required"), 20, QFont::DemiBold, Palette::inkBlack(), card);
    title->setAlignment(Qt::AlignCenter);
    stack->addWidget(title);
    stack->addWidget(PopupParts::wrappedLabel(QStringLiteral("Please enter the full URL of your LinkedIn profile (e.g., %1).").arg(exampleProfileLink), 14,
                                              QFont::Normal, Palette::steelGray(), 380, card));

    auto *group = new QVBoxLayout;
    group->setSpacing(4);
    m_field->setObjectName(QStringLiteral("linkedInURLField"));
    m_field->setPlaceholderText(exampleProfileLink);
    m_field->setFont(TextStyle::font(14));
    m_field->setFrame(false);
    // Dark text: the card is light, where white text could not be read.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: transparent; padding: 8px 0; }"));
    m_field->installEventFilter(this);
    QLabel *caption = TextStyle::label(QStringLiteral("Profile Link"), 12, QFont::Medium, Palette::steelGray(), card);
    caption->setObjectName(QStringLiteral("linkedInURLCaption"));
    caption->setBuddy(m_field);
    group->addWidget(caption);
    group->addWidget(m_field);
    group->addWidget(m_underline);
    stack->addLayout(group);

    m_error->setObjectName(QStringLiteral("linkedInURLError"));
    m_error->setWordWrap(true);
    // A hidden widget takes no room in a layout, so the card grows by this line when the error
    // appears.
    m_error->setVisible(false);
    stack->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    PillButton::Style cancelStyle = PillButton::secondary();
    cancelStyle.text = Palette::steelGray();
    cancelStyle.weight = QFont::Medium;
    auto *cancel = new PillButton(QStringLiteral("Cancel"), cancelStyle, card);
    cancel->setObjectName(QStringLiteral("linkedInURLCancel"));
    // Qt reads a single & in a button's text as a shortcut mark, so this caption goes through
    // ButtonText::literal first.
    auto *save = new PillButton(ButtonText::literal(QStringLiteral("Save & Run Agent")), PillButton::primary(), card);
    save->setObjectName(QStringLiteral("linkedInURLSave"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save, 1);
    stack->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { m_onCancel(); });
    connect(save, &QPushButton::clicked, this, &LinkedInURLInputPopupView::handleSave);
    // textEdited fires for the user's edits but not for setText(), so the refreshes in present()
    // and showBoundText() do not write the text back to the owner.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_error->setVisible(false);
        m_writeInput(text);
    });
    refreshUnderline();
}

// True when the rule reports no problem. handleSave() asks the same rule, so the two agree on what
// counts as valid.
bool LinkedInURLInputPopupView::isValidURL(const QString &text)
{
    return !InboxScreenRules::ownProfileLinkProblem(text);
}

void LinkedInURLInputPopupView::handleSave()
{
    const std::optional<QString> problem = InboxScreenRules::ownProfileLinkProblem(m_readInput());
    if (!problem) {
        m_onConfirm();
        return;
    }
    m_error->setText(*problem);
    m_error->setVisible(true);
}

void LinkedInURLInputPopupView::present()
{
    m_field->setText(m_readInput());
    m_error->setVisible(false);
    // The focus comes after the delay, so a caller can't count on it when present() returns. The
    // field is also the timer's context object: if it is destroyed first, the callback does not
    // run.
    QPointer<QLineEdit> field = m_field;
    QTimer::singleShot(DelayScale::scaledMs(100), m_field, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void LinkedInURLInputPopupView::showBoundText()
{
    // setText() moves the cursor to the end and drops the undo history, so a field that already
    // matches is left alone.
    if (m_field->text() != m_readInput())
        m_field->setText(m_readInput());
}

bool LinkedInURLInputPopupView::showsValidationError() const
{
    // isVisible() would also be false while the popup itself is hidden; isHidden() reflects the
    // error line's own flag.
    return !m_error->isHidden();
}

bool LinkedInURLInputPopupView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            m_hovering = event->type() == QEvent::Enter;
        // m_hovering has to be updated before this call, which reads it. Passing the event on
        // below lets the field still handle it.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            refreshUnderline();
    }
    return QWidget::eventFilter(watched, event);
}

void LinkedInURLInputPopupView::refreshUnderline()
{
    const bool active = m_hovering || m_field->hasFocus();
    m_underline->setFixedHeight(active ? 2 : 1);
    m_underline->setStyleSheet(active ? QStringLiteral("background: #E4865E;") : QStringLiteral("background: rgba(209,213,219,0.5);"));
}
