// The state of the profile questionnaire: loads the founder's row, walks through six questions
// whose answers go into a working copy, and on completion has the message templates written,
// saves answers and templates, hands what it wrote to the session's profile document and marks
// the questionnaire as done for the user.
#pragma once

#include "features/profile/questionnaire/MessageTemplateGenerator.h"
#include "models/OnboardingProfile.h"
#include "services/session/UnsavedWork.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

class HeldTyping;

class ProfileQuestionsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentStep READ currentStep WRITE setCurrentStep NOTIFY currentStepChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY showErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool showValidationError READ showValidationError NOTIFY showValidationErrorChanged)
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY showValidationErrorChanged)
    Q_PROPERTY(bool isGeneratingTemplates READ isGeneratingTemplates NOTIFY isGeneratingTemplatesChanged)

public:
    using AnswerField = QString OnboardingProfile::*;

    struct Question
    {
        QString title;
        QString description;
        AnswerField field;
        QString fieldName; // the field as the usage events name it
    };

    static constexpr int totalSteps = 6;
    static inline const QString viewName = QStringLiteral("ProfileQuestionsView");
    // Where the home of unsaved work holds the typed answers.
    static const UnsavedWork::Place &typingPlace();
    static const QList<Question> &questions();
    // The user-defaults key that says the founder has completed the questionnaire.
    static QString completedKey(const QString &userId);

    // Starts loading the founder's row at once; onCompletion runs after a successful completion.
    explicit ProfileQuestionsViewModel(std::function<void()> onCompletion, OpenAIService::Factory aiServiceFactory = {},
                                       QObject *parent = nullptr);

    const OnboardingProfile &profile() const { return m_profile; }
    int currentStep() const { return m_currentStep; }
    // The introduction's start button moves to the first question; -1 is the introduction.
    void setCurrentStep(int step);
    bool showError() const { return m_showError; }
    QString errorMessage() const { return m_errorMessage; }
    bool showValidationError() const { return !m_validationMessage.isEmpty(); }
    // Why the shown answer cannot be taken: it is required, or the amount does not read.
    QString validationMessage() const { return m_validationMessage; }
    bool isGeneratingTemplates() const { return m_isGeneratingTemplates; }

    const Question &currentQuestion() const;
    bool isTextAreaQuestion() const;
    // The answer binding of one field: writing stores the text and clears the validation line.
    QString answer(AnswerField field) const;
    void setAnswer(AnswerField field, const QString &text);
    // The shown answer, trimmed, is not empty.
    bool currentAnswerIsFilled() const;

    // Moves on once the shown answer is filled; the amount must read as one (TypedNumber) and is
    // kept in its stored form, else its refusal shows.
    void nextStep();
    void previousStep();
    // Generates the templates, saves answers and templates, marks the questionnaire as done,
    // then runs onCompletion and dismiss. A failure keeps the answers and shows its message.
    QCoro::Task<> completeOnboarding(std::function<void()> dismiss);
    QCoro::Task<> loadUserProfile();

Q_SIGNALS:
    void profileChanged();
    void currentStepChanged(int currentStep);
    void showErrorChanged(bool showError);
    void errorMessageChanged(const QString &errorMessage);
    void showValidationErrorChanged(bool showValidationError);
    void isGeneratingTemplatesChanged(bool isGeneratingTemplates);

private:
    void setValidationMessage(const QString &message);
    // The typed answers are held by the session's home of unsaved work until they are saved:
    // they outlive this form, and a quit the desktop asks for keeps them.
    void holdTypedAnswers();
    void takeHeldAnswers(const QJsonObject &held);
    // A discard (the quit or sign-out question's, the sheet's close) dropped the held answers.
    void clearTypedAnswers();
    // The answers as the founder's profile document holds them unsaved: they show here too.
    void takeUnsavedAnswers(OnboardingProfile &loaded) const;
    void setIsGeneratingTemplates(bool generating);
    void fail(const QString &description);
    // Only the questionnaire's own columns, so that nothing else of the founder's row changes.
    QVariantMap completionMetadata() const;
    QJsonObject completionRow(const MessageTemplateGenerator::Templates &templates) const;

    OnboardingProfile m_profile = OnboardingProfile::emptyProfile();
    // Answers typed so far; a load that ends later keeps them.
    QList<AnswerField> m_typedFields;
    int m_currentStep = -1;
    bool m_showError = false;
    QString m_errorMessage;
    QString m_validationMessage;
    bool m_isGeneratingTemplates = false;
    std::function<void()> m_onCompletion;
    MessageTemplateGenerator m_generator;
    HeldTyping *m_typing;
};
