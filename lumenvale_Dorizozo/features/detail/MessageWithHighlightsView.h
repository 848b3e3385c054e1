// A stored outreach message as read-only text: its clean text (the "full_text" of a JSON-shaped
// message), or "No template provided" in grey italics when there is none.
#pragma once

#include <QLabel>

class MessageWithHighlightsView : public QLabel
{
    Q_OBJECT
public:
    explicit MessageWithHighlightsView(QWidget *parent = nullptr);
    void setMessageContent(const QString &messageContent);
};
