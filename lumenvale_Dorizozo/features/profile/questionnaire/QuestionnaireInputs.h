// The questionnaire's answer inputs: the funding-type chips, the one-line field (optionally
// numbers only, grouped with ".") and the multi-line area. Each shows the answer it is given
// and reports every edit as the new text.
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
    explicit CustomTextField(bool numbersOnly, QWidget *parent = nullptr);
    void showAnswer(const QString &text);

    // The numeric characters of the text, grouped by "." in threes when they read as a 64-bit
    // whole number; the characters unchanged when they do not; empty without any.
    static QString formatNumber(const QString &text);

Q_SIGNALS:
    void answerEdited(const QString &text);

private:
    bool m_numbersOnly;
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
