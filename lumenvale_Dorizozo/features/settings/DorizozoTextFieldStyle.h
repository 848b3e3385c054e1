// A labelled masked entry of the password sheet: the label above a padded grey field whose
// outline turns accent while the pointer is over it.
#pragma once

#include <QWidget>

class QLineEdit;

class DorizozoTextFieldStyle : public QWidget
{
    Q_OBJECT
public:
    explicit DorizozoTextFieldStyle(const QString &title, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    bool isFocused() const { return m_isFocused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshOutline();

    QLineEdit *m_field;
    bool m_isFocused = false;
};
