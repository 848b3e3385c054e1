#include "features/csv/CsvFileDrop.h"

#include <QMimeData>

namespace CsvFileDrop {

bool carriesUrls(const QMimeData *data)
{
    return data && data->hasUrls();
}

} // namespace CsvFileDrop
