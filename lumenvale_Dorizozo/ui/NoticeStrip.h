// A notice laid out as a tinted, rounded strip: an icon that fits its tone (a warning, news of a
// finished action, or plain information), a wrapped message and, when asked for, one action
// button. The main window's profile notice and the sign-in screen's backend notice use it.
#pragma once

#include <QWidget>

class PillButton;
class QLabel;

class NoticeStrip : public QWidget
{
    Q_OBJECT
public:
    enum class Tone { Warning, Done, Information };

    explicit NoticeStrip(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    // A warning until told otherwise.
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    QString message() const;
    // The strip's one action button, created on first call; its owner names and connects it.
    PillButton *action(const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_message;
    Tone m_tone = Tone::Warning;
    PillButton *m_action = nullptr;
};
