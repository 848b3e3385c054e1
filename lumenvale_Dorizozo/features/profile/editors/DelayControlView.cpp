#include "features/profile/editors/DelayControlView.h"

#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

NumericInputField::NumericInputField(qint64 value, QWidget *parent)
    : QLineEdit(parent)
    , m_value(value)
{
    setObjectName(QStringLiteral("delayDays"));
    setAlignment(Qt::AlignCenter);
    setFixedWidth(52);
    setFont(TextStyle::font(14, QFont::Medium));
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: #F4F4F4; border-radius: 6px; padding: 6px; }"));
    connect(this, &QLineEdit::textChanged, this, &NumericInputField::filterDigits);
    setText(QString::number(value));
}

void NumericInputField::setValue(qint64 value)
{
    if (value == m_value)
        return;
    m_value = value;
    setText(QString::number(value));
}

void NumericInputField::changeValue(qint64 value)
{
    m_value = value;
    setText(QString::number(value));
    Q_EMIT valueEdited(value);
}

void NumericInputField::filterDigits(const QString &text)
{
    QString digits;
    for (const QChar character : text)
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            digits.append(character);
    if (digits != text) {
        // Written back after this change has been handled, as the field's own edit settles.
        // Unless the number's own text has replaced the rejected one meanwhile.
        QTimer::singleShot(0, this, [self = QPointer<NumericInputField>(this), text, digits] {
            if (self && self->text() == text)
                self->setText(digits);
        });
    }
    if (digits.isEmpty()) {
        if (m_value != 0)
            changeValue(0);
        return;
    }
    bool ok = false;
    const qint64 parsed = digits.toLongLong(&ok, 10);
    if (ok && parsed != m_value)
        changeValue(std::max<qint64>(parsed, 0));
}

DelayControlView::DelayControlView(qint64 delayDays, QWidget *parent)
    : QWidget(parent)
    , m_field(new NumericInputField(delayDays, this))
{
    setObjectName(QStringLiteral("delayControl"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(8);
    layout->addWidget(TextStyle::label(QStringLiteral("Wait"), 13, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), this));
    layout->addWidget(m_field);
    layout->addWidget(TextStyle::label(QStringLiteral("days"), 13, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), this));
    layout->addStretch();
    connect(m_field, &NumericInputField::valueEdited, this, &DelayControlView::delayDaysEdited);
}

void DelayControlView::setDelayDays(qint64 days)
{
    m_field->setValue(days);
}
