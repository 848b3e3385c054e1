// The card under the command bar: the "AI Response" header with the asked question and the
// copy and close controls, and below it the question field, the loading row or the answer.
#pragma once

#include <QWidget>

class FrostedCommandBarViewModel;
class OverlayButton;
class OverlayCard;
class QLabel;
class QPlainTextEdit;

class CommandBarAnswerPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumFieldLines = 6;

    CommandBarAnswerPanel(FrostedCommandBarViewModel *viewModel, QWidget *parent = nullptr);

    OverlayCard *card() const { return m_card; }
    QPlainTextEdit *questionField() const { return m_field; }
    // Moves the keyboard into the question field once the window is active.
    void focusQuestionField();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildQuestionRow();
    QWidget *buildLoadingRow();
    QWidget *buildAnswerBlock();
    void refresh();
    void refreshSubmitButton();
    void fitFieldHeight();

    FrostedCommandBarViewModel *m_viewModel;
    OverlayCard *m_card = nullptr;
    QLabel *m_chip = nullptr;
    QWidget *m_chipIcons = nullptr;
    OverlayButton *m_headerCopy = nullptr;
    OverlayButton *m_hoverClose = nullptr;
    QWidget *m_questionRow = nullptr;
    QPlainTextEdit *m_field = nullptr;
    OverlayButton *m_submit = nullptr;
    QWidget *m_loadingRow = nullptr;
    QLabel *m_loadingText = nullptr;
    QWidget *m_answerBlock = nullptr;
    QLabel *m_answerText = nullptr;
    OverlayButton *m_copy = nullptr;
};
