// The card that asks for the founder's own LinkedIn profile address before an inbox agent may
// run. It edits the view model's linkedInURLInput, checks that the text starts with http:// or
// https://, has a dot and lies on linkedin.com (saying which is wrong), and reports "Cancel" or
// "Save & Run Agent"; saving and running are the view model's.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

class LinkedInURLInputPopupView : public QWidget
{
    Q_OBJECT
public:
    LinkedInURLInputPopupView(std::function<QString()> readInput, std::function<void(const QString &)> writeInput, std::function<void()> onCancel,
                              std::function<void()> onConfirm, QWidget *parent = nullptr);

    static bool isValidURL(const QString &text);
    // Runs onConfirm for a valid link; otherwise shows the error line saying what is wrong.
    void handleSave();
    // Shows the bound text again, the error line hidden; the field takes the focus shortly after.
    void present();
    // The bound text changed other than by typing here (a discard dropped it): the field shows it.
    void showBoundText();
    QLineEdit *field() const { return m_field; }
    bool showsValidationError() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshUnderline();

    std::function<QString()> m_readInput;
    std::function<void(const QString &)> m_writeInput;
    std::function<void()> m_onCancel;
    std::function<void()> m_onConfirm;
    QLineEdit *m_field;
    QWidget *m_underline;
    QLabel *m_error;
    bool m_hovering = false;
};
