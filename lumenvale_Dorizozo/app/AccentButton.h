// The sign-in card's main button: a left-to-right accent gradient with a soft accent shadow,
// drawn at half strength while the button is disabled.
#pragma once

#include <QAbstractButton>

class AccentButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AccentButton(QWidget *parent = nullptr);

    // The label's text beside the trailing symbol.
    void setLabel(const QString &text, const QString &trailingSymbol);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_trailingSymbol;
};
