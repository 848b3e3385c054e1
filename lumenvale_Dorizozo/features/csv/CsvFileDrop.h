// Whether a drag may be dropped on the CSV screen: anything carrying URLs is taken, and the
// import's intake then says what is wrong with what was dropped.
#pragma once

class QMimeData;

namespace CsvFileDrop {

// Whether a drag carries URLs at all (text/uri-list), so that a drop target takes it.
bool carriesUrls(const QMimeData *data);

} // namespace CsvFileDrop
