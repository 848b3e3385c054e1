// Files of the user's own that hold what they typed (unsaved edits kept for an account): written
// whole or not at all, readable by the user alone in a folder only the user may open; a file that
// does not read as what it should hold is set aside under a name no later run reads, never deleted.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace PrivateFile {

// Writes the bytes to path (its folder made, and narrowed to the user alone); false with the
// reason in *error when the folder or the file could not be written.
bool write(const QString &path, const QByteArray &bytes, QString *error);

// Renames the file to path + ".unreadable" (or ".unreadable-2", "-3", ... while those are taken)
// and gives the ending it took; nothing when it could not be renamed.
std::optional<QString> setAside(const QString &path);

} // namespace PrivateFile
