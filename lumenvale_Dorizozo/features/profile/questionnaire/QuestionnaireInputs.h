// The questionnaire's answer inputs: the funding-type chips, the one-line field (the amount's
// too, which keeps what is typed: the questionnaire reads it as an amount when the founder goes
// on) and the multi-line area. Each shows the answer it is given and reports every edit as the
// new text.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QPushButton;

class FundingTypeSelector : public QWidget
{
    Q_OBJECT
public:
    static const QStringList &fundingOptions();

    explicit FundingTypeSelector(QWidget *parent = nullptr);
    // No chip is selected when the answer is none of the options.
    void setSelection(const QString &selection);

Q_SIGNALS:
    void selectionEdited(const QString &option);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChips();

    QGridLayout *m_grid;
    QList<QPushButton *> m_chips;
    int m_columns = 0;
};

class CustomTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomTextField(QWidget *parent = nullptr);
    void showAnswer(const QString &text);

Q_SIGNALS:
    void answerEdited(const QString &text);
};

class EnhancedTextArea : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit EnhancedTextArea(QWidget *parent = nullptr);
    void showAnswer(const QString &text);

Q_SIGNALS:
    void answerEdited(const QString &text);
};
