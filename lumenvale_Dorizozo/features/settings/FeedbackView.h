// The feedback form: type, star rating and text, the submit button with its progress state,
// the error alert and the thank-you card. It closes itself shortly after a stored submission
// and keeps the entries after a refusal or a failure. Closed by the founder with feedback typed, it
// asks first whether to discard it (TypingSheetGuard).
#pragma once

#include "ui/TypingSheetGuard.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class FeedbackViewModel;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class FeedbackView : public QWidget, public TypingSheetGuard
{
    Q_OBJECT
public:
    static constexpr int closeDelayMs = 1500;
    static const QStringList &feedbackTypes();

    explicit FeedbackView(std::function<void()> onClose, QWidget *parent = nullptr);

    FeedbackViewModel *viewModel() const { return m_viewModel; }
    QCoro::Task<> submit();

Q_SIGNALS:
    // After a stored submission, once the thank-you card has been seen.
    void dismissRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *sectionColumn(const QString &heading, QWidget *control);
    void refresh();

    FeedbackViewModel *m_viewModel;
    std::function<void()> m_onClose;
    QList<QPushButton *> m_typeButtons;
    QList<QToolButton *> m_stars;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_thanks = nullptr;
    QMessageBox *m_errorAlert = nullptr;
};
