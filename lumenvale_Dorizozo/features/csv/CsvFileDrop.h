// What a drop on the CSV screen may bring in: the first dropped URL only, and only when it is a
// local file (not a folder) whose extension is "csv" in any case. Remote links do nothing.
#pragma once

#include <QList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace CsvFileDrop {

// Whether a drag carries URLs at all (text/uri-list), so that a drop target takes it.
bool carriesUrls(const QMimeData *data);

// The file to import from the dropped URLs, if any.
std::optional<QUrl> acceptedFile(const QList<QUrl> &urls);

} // namespace CsvFileDrop
