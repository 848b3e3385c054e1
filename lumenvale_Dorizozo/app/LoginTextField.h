// One entry field of the sign-in card: a borderless line edit on a light rounded surface whose
// outline turns to the accent colour while the pointer is over it.
#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;
class QVariantAnimation;

class LoginTextField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool isHovered READ isHovered NOTIFY isHoveredChanged)
public:
    LoginTextField(const QString &placeholder, bool secure, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void isHoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    QLineEdit *m_edit;
    bool m_hovered = false;
    QColor m_outline;
    QVariantAnimation *m_outlineAnimation;
};
