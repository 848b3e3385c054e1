// The JSON bodies exchanged with the AI completion service: chat-completions and Responses
// API requests (encoded) and their answers (decoded). OpenAIService re-exports each record
// under its own name.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

struct OpenAIWire
{
    // Reasoning models (gpt-5*, o1*, o3*, o4*) refuse "max_tokens" and take
    // "max_completion_tokens"; older chat models take "max_tokens".
    static QString tokenLimitKey(const QString &model);
    // Reasoning models spend hidden tokens out of the same limit; with the small limits our
    // requests set, they must reason briefly or they run out before answering.
    static std::optional<QString> reasoningEffort(const QString &model);
    // Puts the token limit under the model's key, with the reasoning effort where the model
    // family takes one; other compatible services' models get neither member they might refuse.
    static void insertTokenLimit(QJsonObject &body, const QString &model, qint64 limit);

    // Chat-completions requests

    struct ChatMessage
    {
        QString role;
        QString content;
        QJsonObject toJson() const;
    };

    // The element shape of an "array" property: an object whose named members are plain
    // values of the given JSON types ("string", "number", "boolean").
    struct ItemsSchema
    {
        QString type = QStringLiteral("object");
        QMap<QString, QString> propertyTypes;
        QStringList required;
        QJsonObject toJson() const;
    };

    struct PropertyDefinition
    {
        QString type;
        QString description;
        std::optional<QStringList> enumValues;
        std::optional<ItemsSchema> items; // services refuse an "array" property without one
        QJsonObject toJson() const;
    };

    struct FunctionParameters
    {
        QString type = QStringLiteral("object");
        QMap<QString, PropertyDefinition> properties;
        QStringList required;
        QJsonObject toJson() const;
    };

    struct FunctionDefinition
    {
        QString name;
        QString description;
        FunctionParameters parameters;
        QJsonObject toJson() const;
    };

    struct FunctionTool
    {
        QString type = QStringLiteral("function");
        FunctionDefinition function;
        QJsonObject toJson() const;
    };

    struct ChatRequest
    {
        QString model;
        QList<ChatMessage> messages;
        std::optional<qint64> maxCompletionTokens; // sent under tokenLimitKey(model)
        std::optional<QList<FunctionTool>> tools;
        std::optional<QString> toolChoice;
        QJsonObject toJson() const;
    };

    struct VisionContent
    {
        struct ImageURL
        {
            QString url;
        };
        QString type;
        std::optional<QString> text;
        std::optional<ImageURL> imageUrl;

        static VisionContent textPart(const QString &text);
        static VisionContent jpegPart(const QString &base64);
        QJsonObject toJson() const;
    };

    struct VisionMessage
    {
        QString role;
        QList<VisionContent> content;
        QJsonObject toJson() const;
    };

    struct VisionChatRequest
    {
        QString model;
        QList<VisionMessage> messages;
        qint64 maxTokens = 0; // sent under tokenLimitKey(model)
        QJsonObject toJson() const;
    };

    // Chat-completions answers

    struct FunctionCall
    {
        QString name;
        QString arguments; // JSON text exactly as the service sent it
    };

    struct ToolCall
    {
        QString id;
        QString type;
        FunctionCall function;
    };

    struct ChatResponseMessage
    {
        QString role;
        std::optional<QString> content;
        std::optional<QList<ToolCall>> toolCalls;
    };

    struct ChatResponse
    {
        struct Choice
        {
            ChatResponseMessage message;
            std::optional<QString> finishReason;
        };
        struct Usage
        {
            qint64 promptTokens = 0;
            qint64 completionTokens = 0;
            qint64 totalTokens = 0;
        };
        QList<Choice> choices;
        std::optional<Usage> usage;

        // The decoded body, or nothing with the reason in *error.
        static std::optional<ChatResponse> decode(const QByteArray &body, QString *error);
    };

    // Responses API requests

    struct ResponseContent
    {
        QString type;
        std::optional<QString> text;
        std::optional<QString> imageUrl;
        QJsonObject toJson() const;
    };

    struct ResponsesAPIMessage
    {
        QString role;
        QList<ResponseContent> content;
        QJsonObject toJson() const;
    };

    // A plain text or a list of messages, written as a bare JSON string or array.
    using ResponseInputType = std::variant<QString, QList<ResponsesAPIMessage>>;

    struct ResponsesRequest
    {
        QString model;
        ResponseInputType input;
        std::optional<QString> previousResponseId;
        std::optional<qint64> maxOutputTokens;
        QJsonObject toJson() const;
    };

    // Responses API answers

    struct ResponseAnnotation
    {
        QString type;
        std::optional<QString> title;
        std::optional<QString> url;
    };

    struct ResponseOutputContent
    {
        QString type;
        std::optional<QString> text;
        std::optional<QList<ResponseAnnotation>> annotations;
    };

    struct ResponseOutput
    {
        QString id;
        QString type;
        std::optional<QString> role;
        std::optional<QList<ResponseOutputContent>> content;
    };

    struct ResponseUsage
    {
        std::optional<qint64> inputTokens;
        std::optional<qint64> outputTokens;
        qint64 totalTokens = 0;
    };

    struct ResponsesAPIResponse
    {
        QString id;
        double createdAt = 0.0;
        QString model;
        QString object;
        QList<ResponseOutput> output;
        QString status;
        std::optional<ResponseUsage> usage;
        // "incomplete_details.reason" when the service says why an answer is incomplete.
        std::optional<QString> incompleteReason;

        // The text of every message item whose first part is "output_text", one per line.
        QString outputText() const;

        static std::optional<ResponsesAPIResponse> decode(const QByteArray &body, QString *error);
    };
};
