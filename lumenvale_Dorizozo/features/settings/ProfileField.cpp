/*
 * Implements two editors bound to one text of the profile store each: a one-line field and a text
 * area that grows with its content. Typing is written to the store and read back at once, so the
 * widget shows what the store holds, and profileChanged brings in changes made elsewhere. A field
 * made for a number also shows a refusal below its text and writes a tidied number to the store
 * when editing ends. The ProfileFieldLook functions give both editors the same caption, input
 * style and underline.
 */
#include "features/settings/ProfileField.h"

#include "models/Palette.h"
#include "models/TypedNumber.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QtMath>
#include <QVBoxLayout>

namespace ProfileFieldLook {

QVBoxLayout *column(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}

QWidget *underline(QWidget *owner)
{
    auto *line = new QWidget(owner);
    line->setObjectName(QStringLiteral("fieldUnderline"));
    // A plain child widget paints its palette's Window colour only when this is on; paintUnderline
    // relies on it to colour the line.
    line->setAutoFillBackground(true);
    return line;
}

void paintUnderline(QWidget *line, bool active)
{
    line->setFixedHeight(active ? 2 : 1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, active ? Palette::accentOrange() : Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.5));
    line->setPalette(palette);
}

QLabel *caption(const QString &title, QWidget *owner)
{
    QLabel *label = TextStyle::label(title, 12, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), owner);
    label->setObjectName(QStringLiteral("fieldCaption"));
    return label;
}

void styleInput(QWidget *input)
{
    input->setFont(TextStyle::font(14));
    QPalette palette = input->palette();
    palette.setColor(QPalette::Text, colorFromHex(QStringLiteral("111827")));
    // A transparent base lets the page behind the input show through instead of the usual field
    // background.
    palette.setColor(QPalette::Base, Qt::transparent);
    input->setPalette(palette);
}

} // namespace ProfileFieldLook

namespace {

// Everything but Amount is read as a count, Number::None included. The callers keep None away:
// showRefusal returns early without a refusal label, and settleNumber is connected only for number
// fields.
TypedNumber readNumber(ProfileField::Number number, const QString &text)
{
    return number == ProfileField::Number::Amount ? TypedNumber::amount(text) : TypedNumber::count(text, 1);
}

} // namespace

ProfileField::ProfileField(const QString &title, ProfileViewModel *store, ProfileViewModel::TextField field, QWidget *parent)
    : ProfileField(title, store, field, Number::None, parent)
{
}

ProfileField::ProfileField(const QString &title, ProfileViewModel *store, ProfileViewModel::TextField field, Number number, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_field(field)
    , m_number(number)
    , m_input(new QLineEdit(this))
    , m_underline(ProfileFieldLook::underline(this))
{
    setObjectName(QStringLiteral("profileField"));
    QVBoxLayout *layout = ProfileFieldLook::column(this);
    m_input->setObjectName(QStringLiteral("fieldInput"));
    m_input->setAccessibleName(title);
    m_input->setFrame(false);
    m_input->setTextMargins(0, 8, 0, 8);
    ProfileFieldLook::styleInput(m_input);
    m_input->installEventFilter(this);
    layout->addWidget(ProfileFieldLook::caption(title, this));
    layout->addWidget(m_input);
    layout->addWidget(m_underline);
    // Only number fields get the refusal label, and showRefusal uses its presence to tell them
    // apart. It is made before the first showStoredText, which already fills it.
    if (number != Number::None) {
        m_refusal = TextStyle::label(QString(), 12, QFont::Normal, Palette::systemRed(), this);
        m_refusal->setObjectName(QStringLiteral("fieldRefusal"));
        m_refusal->setWordWrap(true);
        layout->addWidget(m_refusal);
        connect(m_input, &QLineEdit::editingFinished, this, &ProfileField::settleNumber);
    }
    showStoredText();
    refreshUnderline();
    // textEdited does not fire for setText, so showing the stored text here does not start this
    // handler again.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_store)
            m_store->setText(m_field, text);
        // Without a profile the store keeps nothing, and the field shows what it holds.
        showStoredText();
    });
    connect(store, &ProfileViewModel::profileChanged, this, &ProfileField::showStoredText);
}

// Makes the input show the store's text, or nothing if there is no store. Equal text is not set
// again, because setText would move the cursor to the end during typing. The refusal comes last
// since it is worked out from the text now in the input.
void ProfileField::showStoredText()
{
    const QString stored = m_store ? m_store->text(m_field) : QString();
    if (m_input->text() != stored)
        m_input->setText(stored);
    showRefusal();
}

// Without a store or a loaded profile the refusal is empty and the label hidden, so an empty field
// is not reported before there is a profile to fill it.
void ProfileField::showRefusal()
{
    if (!m_refusal)
        return;
    // Said of stored text too, which only a save after changing it would refuse.
    const QString refusal = m_store && m_store->profile() ? readNumber(m_number, m_input->text()).refusal : QString();
    m_refusal->setText(refusal);
    m_refusal->setVisible(!refusal.isEmpty());
}

// Runs on Enter or when the input loses focus. Text that gives no value stays as typed, with its
// refusal below; otherwise the value is stored in one form, so a count read as 30 is stored as
// "30". The input is not set here but follows through showStoredText when the store reports the
// change.
void ProfileField::settleNumber()
{
    const TypedNumber reading = readNumber(m_number, m_input->text());
    if (!reading.value || !m_store)
        return;
    m_store->setText(m_field, m_number == Number::Amount ? TypedNumber::amountText(*reading.value) : QString::number(*reading.value));
}

void ProfileField::refreshUnderline()
{
    ProfileFieldLook::paintUnderline(m_underline, isActive());
}

// Notes focus and hover for the underline and consumes nothing: the base class's answer is
// returned, so the input still handles its events.
bool ProfileField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            m_focused = event->type() == QEvent::FocusIn;
            refreshUnderline();
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            m_hovering = event->type() == QEvent::Enter;
            refreshUnderline();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ProfileTextArea::ProfileTextArea(const QString &title, ProfileViewModel *store, ProfileViewModel::TextField field, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_field(field)
    , m_editor(new QTextEdit(this))
    , m_underline(ProfileFieldLook::underline(this))
{
    setObjectName(QStringLiteral("profileTextArea"));
    QVBoxLayout *layout = ProfileFieldLook::column(this);
    m_editor->setObjectName(QStringLiteral("fieldEditor"));
    m_editor->setAccessibleName(title);
    m_editor->setAcceptRichText(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    // No scroll bars are needed because fitHeight makes the editor as tall as its text.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->viewport()->setAutoFillBackground(false);
    ProfileFieldLook::styleInput(m_editor);
    m_editor->installEventFilter(this);
    layout->addWidget(ProfileFieldLook::caption(title, this));
    layout->addWidget(m_editor);
    layout->addWidget(m_underline);
    showStoredText();
    refreshUnderline();
    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        // The height is fitted before the early return, as text loaded from the store changes it
        // too. The comparison then stops the loop: when showStoredText sets the text, this handler
        // runs again, finds it equal to the store's and returns.
        fitHeight();
        if (!m_store || m_editor->toPlainText() == m_store->text(m_field))
            return;
        m_store->setText(m_field, m_editor->toPlainText());
        showStoredText();
    });
    connect(store, &ProfileViewModel::profileChanged, this, &ProfileTextArea::showStoredText);
}

void ProfileTextArea::showStoredText()
{
    const QString stored = m_store ? m_store->text(m_field) : QString();
    if (m_editor->toPlainText() != stored)
        m_editor->setPlainText(stored);
    fitHeight();
}

// Lays the document out at the visible width, so that wrapped lines count towards its height.
// Rounding up avoids cutting off a fraction of the last line: a height of 84.2 with margins of 1
// above and below gives 85 + 2 = 87. Short text still gets minimumEditorHeight.
void ProfileTextArea::fitHeight()
{
    m_editor->document()->setTextWidth(m_editor->viewport()->width());
    const int height = qCeil(m_editor->document()->size().height()) + m_editor->contentsMargins().top() + m_editor->contentsMargins().bottom();
    m_editor->setFixedHeight(std::max(minimumEditorHeight, height));
}

void ProfileTextArea::refreshUnderline()
{
    ProfileFieldLook::paintUnderline(m_underline, isActive());
}

bool ProfileTextArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            m_focused = event->type() == QEvent::FocusIn;
            refreshUnderline();
        } else if (event->type() == QEvent::Resize) {
            // A new width wraps the lines differently and so needs a new height. Setting that
            // height causes one more resize, which ends the round because the same width gives the
            // same height.
            fitHeight();
        }
    }
    return QWidget::eventFilter(watched, event);
}
