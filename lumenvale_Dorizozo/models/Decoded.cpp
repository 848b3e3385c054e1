/*
 * Words a decoding error as one line: the kind, then the quoted key and the bracketed detail where
 * they are not empty.
 */
#include "models/Decoded.h"

QString DecodeError::description() const
{
    QString kindText;
    switch (kind) {
    case Kind::KeyNotFound:
        kindText = QStringLiteral("key not found");
        break;
    case Kind::ValueNotFound:
        kindText = QStringLiteral("value not found");
        break;
    case Kind::TypeMismatch:
        kindText = QStringLiteral("type mismatch");
        break;
    case Kind::DataCorrupted:
        kindText = QStringLiteral("data corrupted");
        break;
    }
    // Both strings go into one arg() call, so a "%1" inside the key is not replaced.
    QString line = key.isEmpty() ? kindText : QStringLiteral("%1: \"%2\"").arg(kindText, key);
    if (!detail.isEmpty())
        line += QStringLiteral(" (%1)").arg(detail);
    return line;
}
