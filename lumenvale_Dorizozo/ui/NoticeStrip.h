// A warning laid out as a tinted, rounded strip: an icon, a wrapped message and, when asked for,
// one action button. The main window's profile notice and the sign-in screen's backend notice
// use it.
#pragma once

#include <QWidget>

class PillButton;
class QLabel;

class NoticeStrip : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeStrip(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;
    // The strip's one action button, created on first call; its owner names and connects it.
    PillButton *action(const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
    PillButton *m_action = nullptr;
};
