// The founder's pitch-deck PDF on its way to the "pitch-decks" bucket: the checks a chosen or
// dropped file must pass, the object path it is stored under and the upload's options. The
// deck analysis looks the deck up under the same path.
#pragma once

#include "platform/backend/BackendStorage.h"

#include <QByteArray>
#include <QString>

namespace PitchDeckFile {

inline const QString bucket = QStringLiteral("pitch-decks");
// The backend's cap on one stored object.
constexpr qint64 maximumBytes = 50LL * 1024 * 1024;
constexpr int maximumNameLength = 100;

// Empty when the file at path may be uploaded as a deck, else the reason in the founder's
// words: a regular file (links resolved), readable, at most 50 MB, named *.pdf in any case
// and starting with "%PDF-". Never opens anything but a regular file.
QString problem(const QString &path);

// The file's bytes after the same checks; error holds the reason when they fail.
struct Contents
{
    QByteArray bytes;
    QString error;
};
Contents read(const QString &path);

// The picked name as a storage name: ASCII letters, digits, ".", "-" and "_" kept, every other
// character "_", no leading dot, at most 100 characters, ending in ".pdf" in lower case.
QString sanitizedFileName(const QString &fileName);
// "<lower-case user id>/<sanitised name>".
QString storagePath(const QString &userId, const QString &fileName);
// application/pdf, cache "3600", replacing an earlier deck of the same name.
UploadOptions uploadOptions();

} // namespace PitchDeckFile
