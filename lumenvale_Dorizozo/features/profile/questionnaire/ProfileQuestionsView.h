// The profile questionnaire sheet: an introduction, one page per question with its input and
// validation line, and the waiting view while the templates are generated. Its opener hands
// it one completion, which runs only after a successful submission, just before it closes.
// Closed by the founder with answers typed, it asks first whether to discard them
// (TypingSheetGuard).
#pragma once

#include "services/ai/OpenAIService.h"
#include "ui/TypingSheetGuard.h"

#include <QWidget>

#include <functional>

class ProfileQuestionsViewModel;
class QLabel;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QStackedWidget;
class CustomTextField;
class EnhancedTextArea;
class FundingTypeSelector;

class ProfileQuestionsView : public QWidget, public TypingSheetGuard
{
    Q_OBJECT
public:
    explicit ProfileQuestionsView(std::function<void()> completion, OpenAIService::Factory aiServiceFactory = {}, QWidget *parent = nullptr);

    // The size the sheet asks of its window; every page fits smaller ones down to its minimum,
    // scrolling up and down.
    static constexpr QSize preferredSize{1000, 800};

    QSize sizeHint() const override;

    ProfileQuestionsViewModel *viewModel() const { return m_viewModel; }
    // Starts the questions, as the introduction's button does.
    void start();
    void submit();

Q_SIGNALS:
    void dismissRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildIntroduction();
    QWidget *buildQuestionPage();
    QScrollArea *pageScroll(const QString &name);
    static void holdInScroll(QScrollArea *scroll, QWidget *page);
    void showStep();
    void showAnswer();

    ProfileQuestionsViewModel *m_viewModel;
    QWidget *m_background;
    QWidget *m_loading;
    QLabel *m_headerTitle;
    QStackedWidget *m_pages;
    QLabel *m_stepCounter;
    QProgressBar *m_progress;
    QLabel *m_questionTitle;
    QLabel *m_questionDescription;
    QStackedWidget *m_inputs;
    EnhancedTextArea *m_textArea;
    FundingTypeSelector *m_fundingType;
    CustomTextField *m_amountField;
    CustomTextField *m_textField;
    QLabel *m_validation;
    QLabel *m_failure;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_submit;
};
