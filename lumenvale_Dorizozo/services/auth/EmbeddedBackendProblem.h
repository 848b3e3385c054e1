// Why the built-in backend could not open the founder's data, read from the backend's own words
// and from the data folder, and what the sign-in screen says about it: one sentence for each
// cause, with the step that mends it.
#pragma once

#include <QString>

namespace EmbeddedBackendProblem {

enum class Cause {
    DamagedFile,     // the database or the token secret cannot be read as one
    NewerVersion,    // a newer version of the app wrote the data
    NoPermission,    // the folder or a file in it cannot be made or changed
    DiskFull,        // no room is left on the disk that holds the folder
    Unknown,
};

Cause causeOf(const QString &dataFolder, const QString &failure);
// The founder's sentence for the cause; the folder is named where the next step needs it.
QString textFor(Cause cause, const QString &dataFolder);

} // namespace EmbeddedBackendProblem
