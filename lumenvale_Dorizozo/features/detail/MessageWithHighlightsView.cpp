/*
 * Shows a message in a wrapping, selectable label and restyles it on each call, so the look
 * follows whether there is text.
 */
#include "features/detail/MessageWithHighlightsView.h"

#include "features/detail/MessageText.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

MessageWithHighlightsView::MessageWithHighlightsView(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("messageText"));
    setWordWrap(true);
    // Without this, QLabel guesses the format and could render a message containing tags as rich
    // text.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MessageWithHighlightsView::setMessageContent(const QString &messageContent)
{
    if (messageContent.isEmpty()) {
        TextStyle::apply(this, 15, QFont::Normal, Palette::steelGray());
        QFont italic = font();
        italic.setItalic(true);
        setFont(italic);
        setText(tr("No template provided"));
        return;
    }
    TextStyle::apply(this, 15, QFont::Normal, Palette::inkBlack());
    setText(extractText(messageContent));
}
