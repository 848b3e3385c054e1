#include "features/csv/CsvFileDrop.h"

#include <QFileInfo>
#include <QMimeData>

namespace CsvFileDrop {

bool carriesUrls(const QMimeData *data)
{
    return data && data->hasUrls();
}

std::optional<QUrl> acceptedFile(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return std::nullopt;
    const QUrl &first = urls.first();
    if (!first.isLocalFile())
        return std::nullopt;
    const QFileInfo file(first.toLocalFile());
    if (file.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0 || file.isDir())
        return std::nullopt;
    return first;
}

} // namespace CsvFileDrop
