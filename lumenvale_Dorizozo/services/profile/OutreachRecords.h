// The founder's outreach material as values: message blocks, knowledge-base pairs and the
// steps of the outreach sequence, with their stored forms (block-list and knowledge-base JSON
// texts, outreach_sequences rows) and the conversions every holder shares.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct MessageBlock
{
    QUuid id;
    QString type;
    QString instructions;
    QString example;

    // A fresh id and empty texts.
    static MessageBlock make();
    // Every field, the id included; texts compare as canonically equivalent Unicode.
    friend bool operator==(const MessageBlock &a, const MessageBlock &b);
};

struct QABlock
{
    QUuid id;
    QString title;
    QString question;
    QString answer;

    static QABlock make();
    friend bool operator==(const QABlock &a, const QABlock &b);
};

struct OutreachSequenceItem
{
    QUuid id;
    qint64 sequenceOrder = 0;
    QString title;
    QList<MessageBlock> blocks;
    qint64 delayDays = 0;

    friend bool operator==(const OutreachSequenceItem &a, const OutreachSequenceItem &b);
};

// One row of outreach_sequences as the backend client sends and reads it.
struct OutreachSequenceItemDB
{
    QUuid id;
    QUuid userId;
    qint64 sequenceOrder = 0;
    QString messageTitle;
    std::optional<QString> messageBlocks;
    std::optional<qint64> delayDays;

    static Decoded<OutreachSequenceItemDB> fromJson(const QJsonObject &row);
    static Decoded<QList<OutreachSequenceItemDB>> listFromBody(const QByteArray &body);
    QJsonObject toJson() const;
};

size_t qHash(const MessageBlock &block, size_t seed = 0);
size_t qHash(const QABlock &block, size_t seed = 0);
size_t qHash(const OutreachSequenceItem &item, size_t seed = 0);

// Block-list text: a compact JSON array of {"id","type","instructions","example"} objects,
// ids in upper case. Reading is strict: every element needs all four string values and a UUID id.
namespace OutreachText {

QString writeBlockList(const QList<MessageBlock> &blocks);
Decoded<QList<MessageBlock>> readBlockList(const QString &text);
// True when the text reads as a block list holding at least one block.
bool isNonEmptyBlockList(const QString &text);

QString writeKnowledgeBase(const QList<QABlock> &blocks);
Decoded<QList<QABlock>> readKnowledgeBase(const QString &text);
// Absent gives the empty list silently; unreadable text (the empty text included) is logged
// and gives the empty list.
QList<QABlock> knowledgeBaseFromColumn(const std::optional<QString> &text);

// Sorts by sequenceOrder, keeping the relative order of equal orders.
void sortSequence(QList<OutreachSequenceItem> &items);

} // namespace OutreachText

// The block-list text of the blocks; "[]" for none.
QString encodeMessageBlocks(const QList<MessageBlock> &blocks);
// The blocks of a stored template. Absent or empty text gives none; text that does not read
// as a block list is kept as one "Legacy Text" block holding the whole text.
QList<MessageBlock> decodeMessageBlocks(const std::optional<QString> &text);
