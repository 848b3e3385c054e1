#include "services/research/StoredListText.h"

#include <QtEndian>

namespace {

// Never the start of JSON text, which a plain value begins with ("[" after any white space).
const QByteArray packedMark = QByteArrayLiteral("zlib-base64:");
// The fastest level: a long list is written with every change, and its links compress well at it.
constexpr int compressionLevel = 1;

} // namespace

QByteArray StoredListText::pack(const QByteArray &json)
{
    return packedMark + qCompress(json, compressionLevel).toBase64();
}

std::optional<QByteArray> StoredListText::unpack(const QByteArray &stored)
{
    if (!stored.startsWith(packedMark))
        return stored;
    const QByteArray::FromBase64Result compressed =
        QByteArray::fromBase64Encoding(stored.sliced(packedMark.size()), QByteArray::AbortOnBase64DecodingErrors);
    if (!compressed)
        return std::nullopt;
    QByteArray json = qUncompress(*compressed);
    // qUncompress answers a damaged value with empty bytes, which no stored list is.
    if (json.isEmpty())
        return std::nullopt;
    return json;
}

qsizetype StoredListText::jsonSize(const QByteArray &stored)
{
    if (!stored.startsWith(packedMark))
        return stored.size();
    // qCompress puts the uncompressed length first, as four bytes: eight Base64 characters hold them.
    const QByteArray head = QByteArray::fromBase64(stored.sliced(packedMark.size(), std::min<qsizetype>(8, stored.size() - packedMark.size())));
    if (head.size() < 4)
        return stored.size();
    return qFromBigEndian<quint32>(head.constData());
}
