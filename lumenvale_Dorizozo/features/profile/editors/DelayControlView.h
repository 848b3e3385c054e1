// "Wait [days] days" between two outreach steps, and the digits-only field it uses, which keeps
// a whole number and its text in step: other characters are dropped, an empty field means 0.
#pragma once

#include <QLineEdit>
#include <QWidget>

class NumericInputField : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumericInputField(qint64 value, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    // A value from the host: shown as its decimal text.
    void setValue(qint64 value);

Q_SIGNALS:
    void valueEdited(qint64 value);

private:
    void filterDigits(const QString &text);
    void changeValue(qint64 value);

    qint64 m_value;
};

class DelayControlView : public QWidget
{
    Q_OBJECT
public:
    explicit DelayControlView(qint64 delayDays, QWidget *parent = nullptr);
    void setDelayDays(qint64 days);
    NumericInputField *field() const { return m_field; }

Q_SIGNALS:
    void delayDaysEdited(qint64 days);

private:
    NumericInputField *m_field;
};
