/*
 * Converts outreach messages, sequence rows and knowledge base pairs between records and the JSON
 * that stores them. Block lists and knowledge bases are JSON arrays kept as text: the write
 * functions build them, and the read functions go through readOutreachObjectArray(), which hands
 * each element to a reader that remembers its first error. decodeMessageBlocks() and
 * knowledgeBaseFromColumn() sit on top and answer a decode failure with a console line and a plain
 * list instead of an error. Equality and hashing both work on canonical text forms, so the two
 * have to change together.
 */
#include "services/profile/OutreachRecords.h"

#include "models/CanonicalText.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "services/infra/ConsoleLine.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {

// The four string members of one element; a missing or mistyped one fails the whole text.
struct OutreachElementReader
{
    QJsonObject object;
    std::optional<DecodeError> error;

    // Reads one member, but only until the first error: after that each call gives an empty text
    // and leaves the error as it is. This lets the callers read all members in a row without
    // checking, and an element that lacks both type and example is reported for type.
    QString text(const QString &key)
    {
        const QJsonValue value = object.value(key);
        if (error)
            return {};
        if (value.isUndefined())
            error = DecodeError{DecodeError::Kind::KeyNotFound, key, {}};
        else if (!value.isString())
            error = DecodeError{DecodeError::Kind::TypeMismatch, key, QStringLiteral("expected a string")};
        return value.toString();
    }

    // Leaves the missing and mistyped cases to text(); a string that is no UUID becomes its own
    // error. The null id returned with an error is not kept, because readOutreachObjectArray()
    // drops the record.
    QUuid id()
    {
        const QString idText = text(QStringLiteral("id"));
        if (error)
            return {};
        const std::optional<QUuid> parsed = UuidText::parse(idText);
        if (!parsed)
            error = DecodeError{DecodeError::Kind::DataCorrupted, QStringLiteral("id"), QStringLiteral("not a UUID: ") + idText};
        return parsed.value_or(QUuid());
    }
};

// Decodes all elements or none: the first bad one returns its error and discards the records read
// before it. The text "[]" is a valid, empty list. A second element that is no object is reported
// under the key "[1]", while a bad member is reported under its own name without the index.
template<typename T, typename ReadOne>
Decoded<QList<T>> readOutreachObjectArray(const QString &text, ReadOne readOne)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return DecodeError{DecodeError::Kind::DataCorrupted, {}, parseError.errorString()};
    if (!document.isArray())
        return DecodeError{DecodeError::Kind::TypeMismatch, {}, QStringLiteral("expected an array")};
    QList<T> records;
    const QJsonArray elements = document.array();
    for (qsizetype index = 0; index < elements.size(); ++index) {
        if (!elements.at(index).isObject())
            return DecodeError{DecodeError::Kind::TypeMismatch, QStringLiteral("[%1]").arg(index), QStringLiteral("expected an object")};
        // Each element gets a fresh reader, and readOne takes it by reference so that an error set
        // inside can be seen here.
        OutreachElementReader reader{elements.at(index).toObject(), std::nullopt};
        T record = readOne(reader);
        if (reader.error)
            return *reader.error;
        records.append(std::move(record));
    }
    return records;
}

QString compactOutreachText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

MessageBlock MessageBlock::make()
{
    return MessageBlock{UuidText::random(), {}, {}, {}};
}

QABlock QABlock::make()
{
    return QABlock{UuidText::random(), {}, {}, {}};
}

namespace {

// Canonically equivalent texts hash alike.
QString outreachHashForm(const QString &text)
{
    // For example, é as one character and e followed by a combining accent both become the
    // two-character form. Without this, blocks that compare equal could get different hashes and
    // be missed in a lookup.
    return text.normalized(QString::NormalizationForm_D);
}

} // namespace

bool operator==(const MessageBlock &a, const MessageBlock &b)
{
    return a.id == b.id && CanonicalText::equal(a.type, b.type) && CanonicalText::equal(a.instructions, b.instructions)
        && CanonicalText::equal(a.example, b.example);
}

bool operator==(const QABlock &a, const QABlock &b)
{
    return a.id == b.id && CanonicalText::equal(a.title, b.title) && CanonicalText::equal(a.question, b.question)
        && CanonicalText::equal(a.answer, b.answer);
}

bool operator==(const OutreachSequenceItem &a, const OutreachSequenceItem &b)
{
    return a.id == b.id && a.sequenceOrder == b.sequenceOrder && CanonicalText::equal(a.title, b.title)
        && a.delayDays == b.delayDays && a.blocks == b.blocks;
}

size_t qHash(const MessageBlock &block, size_t seed)
{
    return qHashMulti(seed, block.id, outreachHashForm(block.type), outreachHashForm(block.instructions), outreachHashForm(block.example));
}

size_t qHash(const QABlock &block, size_t seed)
{
    return qHashMulti(seed, block.id, outreachHashForm(block.title), outreachHashForm(block.question), outreachHashForm(block.answer));
}

size_t qHash(const OutreachSequenceItem &item, size_t seed)
{
    // Only the number of blocks goes in, not their content. Equal items have equally many blocks,
    // so the hash still agrees with operator==; items that differ just inside a block share a hash
    // and are told apart by the comparison.
    return qHashMulti(seed, item.id, item.sequenceOrder, outreachHashForm(item.title), item.delayDays, item.blocks.size());
}

Decoded<OutreachSequenceItemDB> OutreachSequenceItemDB::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    OutreachSequenceItemDB item;
    item.id = reader.requiredUuid(QStringLiteral("id"));
    item.userId = reader.requiredUuid(QStringLiteral("user_id"));
    const std::optional<QJsonValue> order = reader.requiredValue(QStringLiteral("sequence_order"), QJsonValue::Double);
    item.messageTitle = reader.requiredText(QStringLiteral("message_title"));
    item.messageBlocks = reader.optionalText(QStringLiteral("message_blocks"));
    item.delayDays = reader.optionalWholeNumber(QStringLiteral("delay_days"));
    // A JSON number may carry a fraction: for 2.5 toInteger() falls back to 0, the two sides
    // differ and the row fails, while 3.0 passes. The failed() test in front keeps an earlier
    // error from being replaced.
    if (!reader.failed() && order && order->toDouble() != static_cast<double>(order->toInteger()))
        reader.fail(DecodeError::Kind::TypeMismatch, QStringLiteral("sequence_order"), QStringLiteral("expected a whole number"));
    if (reader.failed())
        return reader.error();
    item.sequenceOrder = order->toInteger();
    return item;
}

Decoded<QList<OutreachSequenceItemDB>> OutreachSequenceItemDB::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<OutreachSequenceItemDB>(body, &OutreachSequenceItemDB::fromJson);
}

QJsonObject OutreachSequenceItemDB::toJson() const
{
    QJsonObject row{
        {QStringLiteral("id"), UuidText::upper(id)},
        {QStringLiteral("user_id"), UuidText::upper(userId)},
        {QStringLiteral("sequence_order"), sequenceOrder},
        {QStringLiteral("message_title"), messageTitle},
    };
    if (messageBlocks)
        row.insert(QStringLiteral("message_blocks"), *messageBlocks);
    if (delayDays)
        row.insert(QStringLiteral("delay_days"), *delayDays);
    return row;
}

namespace OutreachText {

QString writeBlockList(const QList<MessageBlock> &blocks)
{
    QJsonArray array;
    for (const MessageBlock &block : blocks) {
        // QJsonObject keeps its keys sorted, so the text lists example, id, instructions, type
        // whatever the order here.
        array.append(QJsonObject{{QStringLiteral("id"), UuidText::upper(block.id)},
                                 {QStringLiteral("type"), block.type},
                                 {QStringLiteral("instructions"), block.instructions},
                                 {QStringLiteral("example"), block.example}});
    }
    return compactOutreachText(array);
}

Decoded<QList<MessageBlock>> readBlockList(const QString &text)
{
    return readOutreachObjectArray<MessageBlock>(text, [](OutreachElementReader &reader) {
        MessageBlock block;
        block.id = reader.id();
        block.type = reader.text(QStringLiteral("type"));
        block.instructions = reader.text(QStringLiteral("instructions"));
        block.example = reader.text(QStringLiteral("example"));
        return block;
    });
}

bool isNonEmptyBlockList(const QString &text)
{
    // False both for "[]" and for text that doesn't decode, so plain legacy text doesn't count as
    // a block list.
    const Decoded<QList<MessageBlock>> blocks = readBlockList(text);
    return blocks.ok() && !blocks.value().isEmpty();
}

QString writeKnowledgeBase(const QList<QABlock> &blocks)
{
    QJsonArray array;
    for (const QABlock &block : blocks) {
        array.append(QJsonObject{{QStringLiteral("id"), UuidText::upper(block.id)},
                                 {QStringLiteral("title"), block.title},
                                 {QStringLiteral("question"), block.question},
                                 {QStringLiteral("answer"), block.answer}});
    }
    return compactOutreachText(array);
}

Decoded<QList<QABlock>> readKnowledgeBase(const QString &text)
{
    return readOutreachObjectArray<QABlock>(text, [](OutreachElementReader &reader) {
        QABlock block;
        block.id = reader.id();
        block.title = reader.text(QStringLiteral("title"));
        block.question = reader.text(QStringLiteral("question"));
        block.answer = reader.text(QStringLiteral("answer"));
        return block;
    });
}

QList<QABlock> knowledgeBaseFromColumn(const std::optional<QString> &text)
{
    // An absent column is no error and prints nothing. An empty text is no valid JSON, so it takes
    // the failure path below, unlike in decodeMessageBlocks().
    if (!text)
        return {};
    Decoded<QList<QABlock>> blocks = readKnowledgeBase(*text);
    if (blocks.ok())
        return std::move(blocks).value();
    printConsoleLine(QStringLiteral("⚠️ Failed to decode knowledge_base_qa: ") + blocks.error().description()
                     + QStringLiteral(". String was: ") + *text);
    return {};
}

void sortSequence(QList<OutreachSequenceItem> &items)
{
    // The sort is stable, so items with the same order keep their places: orders 2, 1 (a), 1 (b)
    // become 1 (a), 1 (b), 2.
    std::stable_sort(items.begin(), items.end(), [](const OutreachSequenceItem &a, const OutreachSequenceItem &b) {
        return a.sequenceOrder < b.sequenceOrder;
    });
}

} // namespace OutreachText

QString encodeMessageBlocks(const QList<MessageBlock> &blocks)
{
    return OutreachText::writeBlockList(blocks);
}

QList<MessageBlock> decodeMessageBlocks(const std::optional<QString> &text)
{
    // Empty text has to leave here, or it would fail to parse and come back as a legacy block with
    // nothing in it.
    if (!text || text->isEmpty())
        return {};
    Decoded<QList<MessageBlock>> blocks = OutreachText::readBlockList(*text);
    if (blocks.ok())
        return std::move(blocks).value();
    printConsoleLine(QStringLiteral("⚠️ Failed to decode message blocks: ") + blocks.error().description()
                     + QStringLiteral(". String was: ") + *text);
    printConsoleLine(QStringLiteral("Attempting to treat as legacy text block."));
    // The whole stored text is kept in one block, whether it was never JSON or is an array with
    // one bad element. The id is newly made, so decoding the same text twice gives blocks that
    // don't compare equal.
    return {MessageBlock{UuidText::random(), QStringLiteral("Legacy Text"), *text, {}}};
}
