// "Wait [days] days" between two outreach steps, and the field of whole days it uses, which keeps
// a whole number and its text in step: an empty field means 0, and text that is no whole number
// of days keeps the number it had and is refused in words beside the field.
#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;

class NumericInputField : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumericInputField(qint64 value, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    // A value from the host: shown as its decimal text.
    void setValue(qint64 value);

    bool isRefused() const { return m_refused; }

Q_SIGNALS:
    void valueEdited(qint64 value);
    void refusedChanged(bool refused);

private:
    void readDays(const QString &text);
    void setRefused(bool refused);

    qint64 m_value;
    bool m_refused = false;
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
    QLabel *m_refusal;
};
