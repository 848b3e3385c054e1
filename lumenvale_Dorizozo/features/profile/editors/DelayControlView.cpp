/*
 * Turns the text of a field into a number of days and reports the number when it changes. Each
 * change of the text, typed or set, runs through readDays, which updates the refused state first
 * and the value second. The surrounding control forwards the value and shows its message while the
 * text is refused.
 */
#include "features/profile/editors/DelayControlView.h"

#include "models/Palette.h"
#include "models/TypedNumber.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

NumericInputField::NumericInputField(qint64 value, QWidget *parent)
    : QLineEdit(parent)
    , m_value(value)
{
    setObjectName(QStringLiteral("delayDays"));
    setAlignment(Qt::AlignCenter);
    setFixedWidth(52);
    setFont(TextStyle::font(14, QFont::Medium));
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: #F4F4F4; border: 1px solid #F4F4F4; border-radius: 6px; padding: 5px; }"
                                 "QLineEdit[refused=\"true\"] { border-color: #FF3B30; }"));
    // Connected before setText, so the starting text is read as well; m_value already holds that
    // number, so reading it back reports no edit.
    connect(this, &QLineEdit::textChanged, this, &NumericInputField::readDays);
    setText(QString::number(value));
}

void NumericInputField::setValue(qint64 value)
{
    // A refused text stays while the number behind it is still the one shown.
    if (value == m_value)
        return;
    // Must come before setText, which runs readDays at once: with the number already stored, a
    // value from the host is not emitted as an edit.
    m_value = value;
    setText(QString::number(value));
}

void NumericInputField::readDays(const QString &text)
{
    // A blank field is 0 without being parsed. Clearing a 3 therefore emits valueEdited(0), while
    // a refused text leaves m_value at 3 and emits no value.
    const TypedNumber days = text.trimmed().isEmpty() ? TypedNumber{0, {}} : TypedNumber::count(text, 0);
    setRefused(!days.value);
    if (days.value && *days.value != m_value) {
        m_value = *days.value;
        Q_EMIT valueEdited(m_value);
    }
}

void NumericInputField::setRefused(bool refused)
{
    if (m_refused == refused)
        return;
    m_refused = refused;
    setProperty("refused", refused);
    // Qt does not look up property selectors again when a property changes; unpolishing and
    // polishing makes the red border come and go.
    style()->unpolish(this);
    style()->polish(this);
    Q_EMIT refusedChanged(refused);
}

DelayControlView::DelayControlView(qint64 delayDays, QWidget *parent)
    : QWidget(parent)
    , m_field(new NumericInputField(delayDays, this))
    , m_refusal(TextStyle::label(QStringLiteral("Write whole days, for example 3."), 12, QFont::Normal, Palette::systemRed(), this))
{
    setObjectName(QStringLiteral("delayControl"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(8);
    layout->addWidget(TextStyle::label(QStringLiteral("Wait"), 13, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), this));
    layout->addWidget(m_field);
    layout->addWidget(TextStyle::label(QStringLiteral("days"), 13, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), this));
    m_refusal->setObjectName(QStringLiteral("delayRefusal"));
    m_refusal->setVisible(false);
    layout->addWidget(m_refusal);
    layout->addStretch();
    connect(m_field, &NumericInputField::valueEdited, this, &DelayControlView::delayDaysEdited);
    connect(m_field, &NumericInputField::refusedChanged, m_refusal, &QWidget::setVisible);
}

void DelayControlView::setDelayDays(qint64 days)
{
    m_field->setValue(days);
}
