// The stored form of the research store's long lists in the user defaults: the list's JSON
// compressed and written as Base64 text after a mark, so that a queue of 200,000 people keeps the
// settings file a few megabytes long, quick to read and to write. A value stored before, plain
// JSON, is read as it is.
#pragma once

#include <QByteArray>

#include <optional>

namespace StoredListText {

QByteArray pack(const QByteArray &json);
// The JSON of a stored value: unpacked, or a plain JSON value as it is; none when a packed value
// is damaged.
std::optional<QByteArray> unpack(const QByteArray &stored);
// How long the JSON of a stored value is, read from its head (a packed value says so there).
qsizetype jsonSize(const QByteArray &stored);

} // namespace StoredListText
