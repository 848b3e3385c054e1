// The onboarding's questions step: the pitch-deck uploader on the left, and on the right the
// six questions about the founder and the company, each with its hint once the form is checked.
// The questions scroll inside their card when the hints make them taller than the card; a
// refused Next brings the first unanswered one into view.
#pragma once

#include <QWidget>

#include <functional>

class OnboardingViewModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

class VentureQuestionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit VentureQuestionsPage(OnboardingViewModel *model, QWidget *parent = nullptr);

private:
    struct Question
    {
        QWidget *box;
        QWidget *input;
        QLabel *hint;
        std::function<QString()> value;
    };

    QWidget *buildDeckColumn();
    QWidget *buildFormCard();
    QWidget *question(const QString &label, QWidget *input, const QString &hint, std::function<QString()> value);
    QLineEdit *textField(const QString &objectName, const QString &placeholder, const QString &text, void (OnboardingViewModel::*setter)(const QString &));
    void refresh();
    void showFirstUnanswered();

    OnboardingViewModel *m_model;
    QList<Question> m_questions;
    QScrollArea *m_formScroll = nullptr;
    QLabel *m_deckHint = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_descriptionPlaceholder = nullptr;
};
