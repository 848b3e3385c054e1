#include "services/ai/OpenAIWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace {

// Goes directly in front of the base64 text, so the picture travels inside the JSON as a data URL.
const QString imageDataPrefix = QStringLiteral("data:image/jpeg;base64,");

// Reads the fields of decoded JSON and remembers the first thing that did not fit, so that a
// decoder reads straight through and checks once at the end. Optional fields treat a missing
// key and null alike; required ones need a value of the right type.
class FieldReader
{
public:
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Keeps the first message because later ones are often just its consequences. If
    // "choices[0].message" is missing, the reader goes on with an empty object and
    // "choices[0].message.role" seems missing too; the first message names the real cause.
    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
    }

    bool present(const QJsonObject &object, const QString &key) const
    {
        const QJsonValue value = object.value(key);
        return !value.isUndefined() && !value.isNull();
    }

    // `path` serves the error message only; the lookup uses `object` and `key`. On failure the
    // result is an empty text, so the caller need not stop.
    QString requiredString(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key)) {
            fail(QStringLiteral("\"%1\" is missing").arg(join(path, key)));
            return {};
        }
        return string(object.value(key), join(path, key));
    }

    // Optional means that the field may be absent, not that it may have any type: a number where a
    // text belongs still fails the whole decoding.
    std::optional<QString> optionalString(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key))
            return std::nullopt;
        return string(object.value(key), join(path, key));
    }

    qint64 requiredInteger(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key)) {
            fail(QStringLiteral("\"%1\" is missing").arg(join(path, key)));
            return 0;
        }
        return integer(object.value(key), join(path, key));
    }

    std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key))
            return std::nullopt;
        return integer(object.value(key), join(path, key));
    }

    // Accepts fractions, unlike requiredInteger(). A value of the wrong type records the failure
    // and yields 0.
    double requiredNumber(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key)) {
            fail(QStringLiteral("\"%1\" is missing").arg(join(path, key)));
            return 0.0;
        }
        const QJsonValue value = object.value(key);
        if (!value.isDouble())
            fail(QStringLiteral("\"%1\" is not a number").arg(join(path, key)));
        return value.toDouble();
    }

    // A failure returns an empty array, so the caller's loop over the elements simply does not
    // run.
    QJsonArray requiredArray(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key)) {
            fail(QStringLiteral("\"%1\" is missing").arg(join(path, key)));
            return {};
        }
        return array(object.value(key), join(path, key));
    }

    std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key))
            return std::nullopt;
        return array(object.value(key), join(path, key));
    }

    QJsonObject requiredObject(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key)) {
            fail(QStringLiteral("\"%1\" is missing").arg(join(path, key)));
            return {};
        }
        return asObject(object.value(key), join(path, key));
    }

    std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key, const QString &path)
    {
        if (!present(object, key))
            return std::nullopt;
        return asObject(object.value(key), join(path, key));
    }

    // Public, unlike the other type checks, because decoders also apply it to array elements,
    // which have an index instead of a key.
    QJsonObject asObject(const QJsonValue &value, const QString &path)
    {
        if (!value.isObject())
            fail(QStringLiteral("\"%1\" is not an object").arg(path));
        return value.toObject();
    }

    // Builds the dotted names seen in errors: "choices[0]" and "message" give
    // "choices[0].message". At the top level the path is empty and the key stands alone, without a
    // leading dot.
    static QString join(const QString &path, const QString &key)
    {
        return path.isEmpty() ? key : path + QLatin1Char('.') + key;
    }

    static QString element(const QString &path, qsizetype index)
    {
        return QStringLiteral("%1[%2]").arg(path).arg(index);
    }

private:
    QString string(const QJsonValue &value, const QString &path)
    {
        if (!value.isString())
            fail(QStringLiteral("\"%1\" is not a text").arg(path));
        return value.toString();
    }

    qint64 integer(const QJsonValue &value, const QString &path)
    {
        const double number = value.toDouble();
        // JSON numbers are read as doubles, so 12.0 is accepted as 12 while 12.5 fails, since
        // truncating changes it. The bound of 9.0e15 lies just under 2^53, up to which a double
        // holds each integer exactly, and keeps the cast in range.
        if (!value.isDouble() || std::trunc(number) != number || std::fabs(number) > 9.0e15) {
            fail(QStringLiteral("\"%1\" is not an integer").arg(path));
            return 0;
        }
        return static_cast<qint64>(number);
    }

    QJsonArray array(const QJsonValue &value, const QString &path)
    {
        if (!value.isArray())
            fail(QStringLiteral("\"%1\" is not a list").arg(path));
        return value.toArray();
    }

    // Also the failure flag: ok() asks whether it is empty, so a message passed to fail() must not
    // be empty.
    QString m_error;
};

// The body's outermost object, or nothing with the reason in `error`. `error` must point to a
// string, for it is written without a null check; on success it is left untouched.
std::optional<QJsonObject> parseTopObject(const QByteArray &body, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // An empty body is a parse error as well, but gets its own wording because the parser's
    // message would say little about it.
    if (parseError.error != QJsonParseError::NoError) {
        *error = body.trimmed().isEmpty() ? QStringLiteral("the body is empty")
                                          : QStringLiteral("the body is not JSON (%1)").arg(parseError.errorString());
        return std::nullopt;
    }
    // A top-level array is valid JSON and passes the parser, but has no keys to read.
    if (!document.isObject()) {
        *error = QStringLiteral("the body is not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

// Works for a record with a const toJson() and keeps the list's order, which matters for messages.
// An empty list becomes an empty array.
template<typename Record>
QJsonArray encodeAll(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

// `arguments` is itself JSON, but wrapped in a text; it is kept as that text and not parsed here.
OpenAIWire::ToolCall decodeToolCall(FieldReader &reader, const QJsonObject &object, const QString &path)
{
    OpenAIWire::ToolCall call;
    call.id = reader.requiredString(object, QStringLiteral("id"), path);
    call.type = reader.requiredString(object, QStringLiteral("type"), path);
    const QString functionPath = FieldReader::join(path, QStringLiteral("function"));
    const QJsonObject function = reader.requiredObject(object, QStringLiteral("function"), path);
    call.function.name = reader.requiredString(function, QStringLiteral("name"), functionPath);
    call.function.arguments = reader.requiredString(function, QStringLiteral("arguments"), functionPath);
    return call;
}

OpenAIWire::ChatResponse::Choice decodeChoice(FieldReader &reader, const QJsonObject &object, const QString &path)
{
    OpenAIWire::ChatResponse::Choice choice;
    const QString messagePath = FieldReader::join(path, QStringLiteral("message"));
    const QJsonObject message = reader.requiredObject(object, QStringLiteral("message"), path);
    choice.message.role = reader.requiredString(message, QStringLiteral("role"), messagePath);
    // The content may be null, for example when the model calls a function instead of answering,
    // so its absence is no error here. The readers of the answer decide what that means.
    choice.message.content = reader.optionalString(message, QStringLiteral("content"), messagePath);
    const QString callsPath = FieldReader::join(messagePath, QStringLiteral("tool_calls"));
    // A missing list leaves toolCalls unset, while "[]" sets it to an empty list. Code that wants
    // the first call has to rule out both.
    if (const auto calls = reader.optionalArray(message, QStringLiteral("tool_calls"), messagePath)) {
        QList<OpenAIWire::ToolCall> toolCalls;
        for (qsizetype i = 0; i < calls->size(); ++i) {
            const QString callPath = FieldReader::element(callsPath, i);
            toolCalls.append(decodeToolCall(reader, reader.asObject(calls->at(i), callPath), callPath));
        }
        choice.message.toolCalls = toolCalls;
    }
    choice.finishReason = reader.optionalString(object, QStringLiteral("finish_reason"), path);
    return choice;
}

OpenAIWire::ResponseOutputContent decodeOutputContent(FieldReader &reader, const QJsonObject &object, const QString &path)
{
    OpenAIWire::ResponseOutputContent part;
    part.type = reader.requiredString(object, QStringLiteral("type"), path);
    part.text = reader.optionalString(object, QStringLiteral("text"), path);
    const QString annotationsPath = FieldReader::join(path, QStringLiteral("annotations"));
    if (const auto annotations = reader.optionalArray(object, QStringLiteral("annotations"), path)) {
        QList<OpenAIWire::ResponseAnnotation> decoded;
        for (qsizetype i = 0; i < annotations->size(); ++i) {
            const QString itemPath = FieldReader::element(annotationsPath, i);
            const QJsonObject item = reader.asObject(annotations->at(i), itemPath);
            // The values in braces are evaluated from left to right, so the first failure kept is
            // that of the earliest field listed.
            decoded.append({reader.requiredString(item, QStringLiteral("type"), itemPath),
                            reader.optionalString(item, QStringLiteral("title"), itemPath),
                            reader.optionalString(item, QStringLiteral("url"), itemPath)});
        }
        part.annotations = decoded;
    }
    return part;
}

// Only id and type are required. Role and content stay optional because the output list mixes item
// types, and not all of them carry a message; outputText() checks for both the type and the
// content.
OpenAIWire::ResponseOutput decodeOutput(FieldReader &reader, const QJsonObject &object, const QString &path)
{
    OpenAIWire::ResponseOutput output;
    output.id = reader.requiredString(object, QStringLiteral("id"), path);
    output.type = reader.requiredString(object, QStringLiteral("type"), path);
    output.role = reader.optionalString(object, QStringLiteral("role"), path);
    const QString contentPath = FieldReader::join(path, QStringLiteral("content"));
    if (const auto content = reader.optionalArray(object, QStringLiteral("content"), path)) {
        QList<OpenAIWire::ResponseOutputContent> parts;
        for (qsizetype i = 0; i < content->size(); ++i) {
            const QString partPath = FieldReader::element(contentPath, i);
            parts.append(decodeOutputContent(reader, reader.asObject(content->at(i), partPath), partPath));
        }
        output.content = parts;
    }
    return output;
}

} // namespace

// Picks the name under which a model takes its token limit. "gpt-5-mini" matches a prefix and gets
// "max_completion_tokens"; "gpt-4o" matches none and gets "max_tokens".
QString OpenAIWire::tokenLimitKey(const QString &model)
{
    static const QStringList reasoningPrefixes = {
        QStringLiteral("gpt-5"), QStringLiteral("o1"), QStringLiteral("o3"), QStringLiteral("o4")};
    // Model names can come from settings, so case and surrounding blanks must not change the
    // choice. The comparison is by prefix, which covers variants such as "o3-mini".
    const QString name = model.trimmed().toLower();
    for (const QString &prefix : reasoningPrefixes) {
        if (name.startsWith(prefix))
            return QStringLiteral("max_completion_tokens");
    }
    return QStringLiteral("max_tokens");
}

std::optional<QString> OpenAIWire::reasoningEffort(const QString &model)
{
    const QString name = model.trimmed().toLower();
    // Has to be asked first, since "gpt-5" names also meet the next condition and would get "low".
    // The remaining reasoning models get "low", and others get no effort at all.
    if (name.startsWith(QStringLiteral("gpt-5")))
        return QStringLiteral("minimal");
    if (tokenLimitKey(name) == QStringLiteral("max_completion_tokens"))
        return QStringLiteral("low");
    return std::nullopt;
}

// Adds the limit and the reasoning effort together, because reasoning uses up the same token
// allowance: with a limit of 100, much thinking would leave little room for the answer. A body
// built without a limit therefore carries no effort either.
void OpenAIWire::insertTokenLimit(QJsonObject &body, const QString &model, qint64 limit)
{
    body.insert(tokenLimitKey(model), limit);
    if (const auto effort = reasoningEffort(model))
        body.insert(QStringLiteral("reasoning_effort"), *effort);
}

QJsonObject OpenAIWire::ChatMessage::toJson() const
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

QJsonObject OpenAIWire::PropertyDefinition::toJson() const
{
    QJsonObject object{{QStringLiteral("type"), type}, {QStringLiteral("description"), description}};
    // "enum" and "items" appear only when set, so a plain text property is described by type and
    // description alone.
    if (enumValues)
        object.insert(QStringLiteral("enum"), QJsonArray::fromStringList(*enumValues));
    if (items)
        object.insert(QStringLiteral("items"), items->toJson());
    return object;
}

// Describes the elements of a list property. Each field has a type and nothing else, so a field
// cannot have its own description or be nested further.
QJsonObject OpenAIWire::ItemsSchema::toJson() const
{
    QJsonObject encodedProperties;
    for (auto it = propertyTypes.cbegin(); it != propertyTypes.cend(); ++it)
        encodedProperties.insert(it.key(), QJsonObject{{QStringLiteral("type"), it.value()}});
    return {{QStringLiteral("type"), type},
            {QStringLiteral("properties"), encodedProperties},
            {QStringLiteral("required"), QJsonArray::fromStringList(required)}};
}

// QJsonObject orders its keys itself, so the order in which properties were added does not reach
// the service. `required` is an array and keeps its order.
QJsonObject OpenAIWire::FunctionParameters::toJson() const
{
    QJsonObject encodedProperties;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        encodedProperties.insert(it.key(), it.value().toJson());
    return {{QStringLiteral("type"), type},
            {QStringLiteral("properties"), encodedProperties},
            {QStringLiteral("required"), QJsonArray::fromStringList(required)}};
}

QJsonObject OpenAIWire::FunctionDefinition::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("description"), description},
            {QStringLiteral("parameters"), parameters.toJson()}};
}

QJsonObject OpenAIWire::FunctionTool::toJson() const
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("function"), function.toJson()}};
}

// tools and toolChoice are independent here; a caller that sets a choice has to supply the tools
// as well.
QJsonObject OpenAIWire::ChatRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("model"), model}, {QStringLiteral("messages"), encodeAll(messages)}};
    if (maxCompletionTokens)
        insertTokenLimit(object, model, *maxCompletionTokens);
    if (tools)
        object.insert(QStringLiteral("tools"), encodeAll(*tools));
    if (toolChoice)
        object.insert(QStringLiteral("tool_choice"), *toolChoice);
    return object;
}

// The two factories fill the field that belongs to their type and leave the other unset, so
// toJson() writes just the matching one.
OpenAIWire::VisionContent OpenAIWire::VisionContent::textPart(const QString &text)
{
    return {QStringLiteral("text"), text, std::nullopt};
}

// Expects bare base64 without a data URL prefix, which is added here.
OpenAIWire::VisionContent OpenAIWire::VisionContent::jpegPart(const QString &base64)
{
    return {QStringLiteral("image_url"), std::nullopt, ImageURL{imageDataPrefix + base64}};
}

QJsonObject OpenAIWire::VisionContent::toJson() const
{
    QJsonObject object{{QStringLiteral("type"), type}};
    if (text)
        object.insert(QStringLiteral("text"), *text);
    // Chat completions want the address inside an object, {"url": ...}; ResponseContent::toJson()
    // writes a plain string under the same key.
    if (imageUrl)
        object.insert(QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), imageUrl->url}});
    return object;
}

QJsonObject OpenAIWire::VisionMessage::toJson() const
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), encodeAll(content)}};
}

// The limit is written in each case, under the key that suits the model, so a vision request to
// "gpt-5" says "max_completion_tokens" although the field is called maxTokens.
QJsonObject OpenAIWire::VisionChatRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("model"), model}, {QStringLiteral("messages"), encodeAll(messages)}};
    insertTokenLimit(object, model, maxTokens);
    return object;
}

QJsonObject OpenAIWire::ResponseContent::toJson() const
{
    QJsonObject object{{QStringLiteral("type"), type}};
    if (text)
        object.insert(QStringLiteral("text"), *text);
    if (imageUrl)
        object.insert(QStringLiteral("image_url"), *imageUrl);
    return object;
}

QJsonObject OpenAIWire::ResponsesAPIMessage::toJson() const
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), encodeAll(content)}};
}

QJsonObject OpenAIWire::ResponsesRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("model"), model}};
    // `input` holds either a plain text or a list of messages, and both go under the same key.
    // std::get in the other branch relies on there being just these two alternatives.
    if (const auto *text = std::get_if<QString>(&input))
        object.insert(QStringLiteral("input"), *text);
    else
        object.insert(QStringLiteral("input"), encodeAll(std::get<QList<ResponsesAPIMessage>>(input)));
    if (previousResponseId)
        object.insert(QStringLiteral("previous_response_id"), *previousResponseId);
    // Written under its own fixed key, without the choice by model that insertTokenLimit() makes
    // for chat requests.
    if (maxOutputTokens)
        object.insert(QStringLiteral("max_output_tokens"), *maxOutputTokens);
    return object;
}

std::optional<OpenAIWire::ChatResponse> OpenAIWire::ChatResponse::decode(const QByteArray &body, QString *error)
{
    const auto top = parseTopObject(body, error);
    if (!top)
        return std::nullopt;
    FieldReader reader;
    ChatResponse response;
    // A missing or mistyped "choices" fails the decoding, but an empty list passes; chatExchange()
    // turns that into NoChoicesReturned.
    const QJsonArray choices = reader.requiredArray(*top, QStringLiteral("choices"), {});
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const QString path = FieldReader::element(QStringLiteral("choices"), i);
        response.choices.append(decodeChoice(reader, reader.asObject(choices.at(i), path), path));
    }
    // Usage may be missing altogether, but when present it needs all three counts, or the whole
    // answer is rejected.
    if (const auto usage = reader.optionalObject(*top, QStringLiteral("usage"), {})) {
        const QString path = QStringLiteral("usage");
        response.usage = Usage{reader.requiredInteger(*usage, QStringLiteral("prompt_tokens"), path),
                               reader.requiredInteger(*usage, QStringLiteral("completion_tokens"), path),
                               reader.requiredInteger(*usage, QStringLiteral("total_tokens"), path)};
    }
    // The one check for everything read above. Without it, an answer with gaps filled by empty
    // texts and zeros would be returned as valid.
    if (!reader.ok()) {
        *error = reader.error();
        return std::nullopt;
    }
    return response;
}

// Joins the first text part of each message item with line breaks: an item of another type
// followed by messages "A" and "B" gives "A" and "B" on two lines. Items without content are
// passed over, and if nothing is left the result is empty, which responsesExchange() reports as
// EmptyAnswer.
QString OpenAIWire::ResponsesAPIResponse::outputText() const
{
    QStringList texts;
    for (const ResponseOutput &item : output) {
        if (item.type != QLatin1String("message") || !item.content || item.content->isEmpty())
            continue;
        const ResponseOutputContent &first = item.content->constFirst();
        if (first.type == QLatin1String("output_text") && first.text)
            texts.append(*first.text);
    }
    return texts.join(QLatin1Char('\n'));
}

// Works like ChatResponse::decode(), with more required fields at the top level. The status is
// read but not judged; responsesExchange() does that.
std::optional<OpenAIWire::ResponsesAPIResponse> OpenAIWire::ResponsesAPIResponse::decode(const QByteArray &body, QString *error)
{
    const auto top = parseTopObject(body, error);
    if (!top)
        return std::nullopt;
    FieldReader reader;
    ResponsesAPIResponse response;
    response.id = reader.requiredString(*top, QStringLiteral("id"), {});
    response.createdAt = reader.requiredNumber(*top, QStringLiteral("created_at"), {});
    response.model = reader.requiredString(*top, QStringLiteral("model"), {});
    response.object = reader.requiredString(*top, QStringLiteral("object"), {});
    const QJsonArray output = reader.requiredArray(*top, QStringLiteral("output"), {});
    for (qsizetype i = 0; i < output.size(); ++i) {
        const QString path = FieldReader::element(QStringLiteral("output"), i);
        response.output.append(decodeOutput(reader, reader.asObject(output.at(i), path), path));
    }
    response.status = reader.requiredString(*top, QStringLiteral("status"), {});
    if (const auto usage = reader.optionalObject(*top, QStringLiteral("usage"), {})) {
        const QString path = QStringLiteral("usage");
        // Only the total is required. The input and output counts may be absent, and the usage
        // line then shows 0 for them.
        response.usage = ResponseUsage{reader.optionalInteger(*usage, QStringLiteral("input_tokens"), path),
                                       reader.optionalInteger(*usage, QStringLiteral("output_tokens"), path),
                                       reader.requiredInteger(*usage, QStringLiteral("total_tokens"), path)};
    }
    // Null or missing details leave the reason unset, which is no error; responsesExchange() then
    // says "no reason given" if the answer is incomplete.
    if (const auto details = reader.optionalObject(*top, QStringLiteral("incomplete_details"), {}))
        response.incompleteReason = reader.optionalString(*details, QStringLiteral("reason"), QStringLiteral("incomplete_details"));
    if (!reader.ok()) {
        *error = reader.error();
        return std::nullopt;
    }
    return response;
}
