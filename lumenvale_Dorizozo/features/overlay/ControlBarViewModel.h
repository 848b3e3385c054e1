// The two flags of a control bar: listening, and whether its chat window is open.
#pragma once

#include <QObject>

class ControlBarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isListening MEMBER m_isListening NOTIFY isListeningChanged)
    Q_PROPERTY(bool showChatWindow MEMBER m_showChatWindow NOTIFY showChatWindowChanged)

public:
    using QObject::QObject;

Q_SIGNALS:
    void isListeningChanged();
    void showChatWindowChanged();

private:
    bool m_isListening = false;
    bool m_showChatWindow = false;
};
