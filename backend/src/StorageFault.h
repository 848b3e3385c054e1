// Why the data folder could not take a write, told from the folder as it is at the failure (a
// full disk, or a folder the server may not change), and the answer that says so with the
// next step, in the shape of the endpoint that failed.
#pragma once

#include "BackendHttp.h"

namespace StorageFault {

enum class Cause { Unknown, DiskFull, ReadOnly };

Cause of(const QString &folder);
// The sentence that names the cause and the next step; empty for Unknown.
QString sentence(Cause cause);
// 507 for a full disk, 503 for a folder that may not be changed, shaped like the endpoint's
// other errors (REST, auth or storage, from the request's path).
BackendResponse answer(Cause cause, const QString &path);

} // namespace StorageFault
