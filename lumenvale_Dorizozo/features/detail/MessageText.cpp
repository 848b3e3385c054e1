/*
 * Unwraps a JSON-shaped message, with a cheap text check before the real parse and the untouched
 * input as the result whenever either fails.
 */
#include "features/detail/MessageText.h"

#include "services/infra/ConsoleLine.h"

#include <QJsonDocument>
#include <QJsonObject>

QString extractText(const QString &message)
{
    if (message.isEmpty())
        return {};
    const QString trimmed = message.trimmed();
    // "Hi {name}" does not start with a brace and never reaches the parser; white space before a
    // brace is ignored.
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.contains(QStringLiteral("\"full_text\"")))
        return message;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    const QJsonValue fullText = document.object().value(QStringLiteral("full_text"));
    if (!document.isObject() || !fullText.isString()) {
        printConsoleLine(QStringLiteral("[ExtractText] Failed to parse JSON, returning original"));
        return message;
    }
    const QString text = fullText.toString();
    printConsoleLine(QStringLiteral("[ExtractText] ✅ Extracted clean text (%1 chars)").arg(text.size()));
    return text;
}
