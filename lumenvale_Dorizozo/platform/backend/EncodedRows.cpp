#include "platform/backend/EncodedRows.h"

#include "platform/BulkWorkPool.h"
#include "platform/WorkerResult.h"

#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

EncodedRows EncodedRows::of(const QList<QJsonObject> &rows, qsizetype first, qsizetype maxCount, qsizetype maxBytes)
{
    EncodedRows encoded{first, 0, QByteArray("[")};
    const qsizetype end = std::min(rows.size(), first + maxCount);
    for (qsizetype at = first; at < end; ++at) {
        const QByteArray row = QJsonDocument(rows[at]).toJson(QJsonDocument::Compact);
        // The separator before the row, and the closing bracket.
        const qsizetype grown = encoded.json.size() + (encoded.count > 0 ? 1 : 0) + row.size() + 1;
        if (encoded.count > 0 && grown > maxBytes)
            break;
        if (encoded.count > 0)
            encoded.json.append(',');
        encoded.json.append(row);
        ++encoded.count;
    }
    encoded.json.append(']');
    return encoded;
}

QCoro::Task<EncodedRows> EncodedRows::inBackground(QList<QJsonObject> rows, qsizetype first, qsizetype maxCount, qsizetype maxBytes)
{
    return takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &EncodedRows::of, std::move(rows), first, maxCount, maxBytes));
}
